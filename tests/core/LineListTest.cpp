#include "core/LineList.h"

#include "core/HistoryLog.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using kevrola::LineList;
using kevrola::NameTable;
using kevrola::StringList;
using kevrola::Timestamp;

namespace {

// A clock whose second changes every `every` readings.
class TickingClock : public kevrola::Clock {
public:
    explicit TickingClock(int every) : every_(every) {}
    const Timestamp& Now() override {
        const int second = reads_++ / every_;
        stamp_ = {"d", "t" + std::to_string(second)};
        return stamp_;
    }

private:
    int every_;
    int reads_ = 0;
    Timestamp stamp_;
};

// Text lines, then events one by one and by whole tables, under stamps that change inside a
// group and between groups.
LineList Mixed(const NameTable& roster) {
    StringList text;
    text.Add("queued 1");
    text.Add("");
    LineList lines(text);
    TickingClock clock(3);
    lines.AddEvents("] New user:", roster, clock);
    lines.AddEvent("] Delete game:", "g1", clock.Now());
    lines.AddEvent("] Delete game:", "", clock.Now());
    lines.AddEvents("] Delete user:", NameTable{"x", "y"}, clock);
    lines.AddEvents("] Nothing:", NameTable{}, clock);
    return lines;
}

std::vector<std::string> Expected() {
    return {"queued 1",           "",
            "d[t0] New user:a",   "d[t0] New user:bb",
            "d[t0] New user:",    "d[t1] New user:dddd",
            "d[t1] New user:e",   "d[t1] Delete game:g1",
            "d[t2] Delete game:", "d[t2] Delete user:x",
            "d[t2] Delete user:y"};
}

TEST(LineListTest, EveryWayOfReadingGivesTheSameLines) {
    const NameTable roster{"a", "bb", "", "dddd", "e"};
    const LineList lines = Mixed(roster);
    const std::vector<std::string> expected = Expected();
    ASSERT_EQ(lines.ToVector(), expected);
    ASSERT_EQ(lines.Count(), expected.size());
    std::string scratch;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines.Line(i, scratch), expected[i]) << "line " << i;
        EXPECT_EQ(lines.LineBytes(i), expected[i].size()) << "line " << i;
    }
}

TEST(LineListTest, LinesOfAWholeTableShareIt) {
    const NameTable roster{"a", "bb", "", "dddd", "e"};
    const LineList lines = Mixed(roster);
    EXPECT_EQ(lines.NamesOf("] New user:").BytesData(), roster.BytesData());
    EXPECT_EQ(lines.NamesOf("] Delete game:"), (NameTable{"g1", ""}));
    EXPECT_TRUE(lines.NamesOf("] Nothing:").empty());
}

// The history log writes lines made of their parts as it writes text, and queues them as text
// when it cannot, its cap counted in the same bytes.
TEST(LineListTest, TheLogWritesAndQueuesThemAsText) {
    const NameTable roster{"a", "bb", "", "dddd", "e"};
    std::string written;
    for (const std::string& line : Expected())
        written += line + "\r\n";
    for (const std::size_t cap : {std::size_t(1000), written.size() - 1, std::size_t(30)}) {
        SCOPED_TRACE("a queue of at most " + std::to_string(cap) + " bytes");
        kevrola::test::TempDir dir;
        kevrola::HistoryLog log(dir.File("log.txt"));
        log.SetMaxPendingBytes(cap);
        std::filesystem::create_directory(dir.File("log.txt"));
        ASSERT_FALSE(log.Append(Mixed(roster)));
        std::vector<std::string> kept = Expected();
        std::size_t bytes = written.size();
        std::size_t dropped = 0;
        while (bytes > cap) {
            bytes -= kept[dropped].size() + 2;
            ++dropped;
        }
        kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(dropped));
        EXPECT_EQ(log.Pending().ToVector(), kept);
        EXPECT_EQ(log.TakeDroppedCount(), dropped);

        std::filesystem::remove(dir.File("log.txt"));
        ASSERT_TRUE(log.Append(LineList()));
        ASSERT_TRUE(log.Append(Mixed(roster)));
        EXPECT_EQ(dir.Read("log.txt"), written.substr(written.size() - bytes) + written);
    }
}

} // namespace
