#include "core/LineSplitter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using kevrola::LineSplitter;

namespace {

struct SplitCase {
    const char* label;
    std::string text;
    std::vector<std::string> lines;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.label;
}

// The lines of `text` fed in slices of `slice` bytes, cut out of the text by
// the positions the splitter reports.
struct Result {
    std::vector<std::string> lines;
};

Result Split(const std::string& text, std::size_t slice) {
    Result r;
    LineSplitter splitter;
    auto sink = [&](std::uint64_t start, std::size_t length) {
        r.lines.push_back(text.substr(static_cast<std::size_t>(start), length));
    };
    for (std::size_t at = 0; at < text.size(); at += slice) {
        const std::size_t n = std::min(slice, text.size() - at);
        if (!splitter.Feed(text.data() + at, n, sink))
            break;
    }
    splitter.Finish(sink);
    return r;
}

class LineSplitterTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(LineSplitterTest, GivesTheSameLinesForEverySliceSize) {
    const SplitCase& c = GetParam();
    // Every slice size puts a slice boundary inside each line end once.
    for (std::size_t slice = 1; slice <= c.text.size() + 1; ++slice)
        EXPECT_EQ(Split(c.text, slice).lines, c.lines) << "slices of " << slice;
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, LineSplitterTest,
    ::testing::Values(
        SplitCase{"Empty", "", {}}, SplitCase{"CrLf", "ab\r\ncd\r\n", {"ab", "cd"}},
        SplitCase{"Lf", "ab\ncd\n", {"ab", "cd"}}, SplitCase{"Cr", "ab\rcd\r", {"ab", "cd"}},
        SplitCase{"Mixed", "a\r\nb\nc\rd\r\n", {"a", "b", "c", "d"}},
        SplitCase{"LastLineWithoutBreak", "ab\r\ncd", {"ab", "cd"}},
        SplitCase{"OnlyALineWithoutBreak", "x", {"x"}},
        SplitCase{"TwoBreaksMakeAnEmptyLine", "a\r\n\r\nb", {"a", "", "b"}},
        SplitCase{"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
        SplitCase{"CrCrLf", "a\r\r\nb", {"a", "", "b"}},
        SplitCase{"CrOnlyRun", "\r\r\r", {"", "", ""}}, SplitCase{"ALoneBreak", "\r\n", {""}},
        SplitCase{"NulEndsTheText", std::string("a\r\nb\0c\r\nd\r\n", 11), {"a", "b"}},
        SplitCase{"NulRightAfterCr", std::string("a\r\0\nb", 5), {"a"}},
        SplitCase{"NulAtStart", std::string("\0a\n", 3), {}},
        SplitCase{"BytesAreKept", "\xff\xfe x\t,\r\n", {"\xff\xfe x\t,"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(LineSplitterPositions, LineStartIsTheEndOfTheBreakOnceItIsKnown) {
    // An index of line starts is built from these: each must point just past
    // the break, also when a CR LF is cut between two slices.
    LineSplitter splitter;
    std::vector<std::uint64_t> starts;
    auto sink = [&](std::uint64_t start, std::size_t) { starts.push_back(start); };
    const std::string text = "ab\rcd\r\nef";
    splitter.Feed(text.data(), 6, sink); // "ab\rcd\r": the CR may yet get its LF
    EXPECT_EQ(starts, (std::vector<std::uint64_t>{0, 3}));
    EXPECT_EQ(splitter.LineStart(), 6u);
    splitter.Feed(text.data() + 6, 3, sink); // "\nef"
    EXPECT_EQ(splitter.LineStart(), 7u);
    splitter.Finish(sink);
    EXPECT_EQ(starts, (std::vector<std::uint64_t>{0, 3, 7}));
    EXPECT_EQ(splitter.LineStart(), 9u);
    EXPECT_EQ(splitter.Consumed(), 9u);
    EXPECT_FALSE(splitter.Ended());
}

TEST(LineSplitterPositions, ANulStopsTheTextWhereItStands) {
    LineSplitter splitter;
    std::size_t lines = 0;
    auto sink = [&](std::uint64_t, std::size_t) { ++lines; };
    const std::string text("one\r\ntw\0o\r\n", 11);
    EXPECT_FALSE(splitter.Feed(text.data(), text.size(), sink));
    EXPECT_TRUE(splitter.Ended());
    EXPECT_EQ(splitter.Consumed(), 7u);
    EXPECT_FALSE(splitter.Feed("more\r\n", 6, sink));
    splitter.Finish(sink);
    EXPECT_EQ(lines, 2u); // "one" and "tw"
}

TEST(LineSplitterPositions, ALineLongerThanManySlicesComesWhole) {
    const std::string text = std::string(1 << 20, 'x') + "\r\nend";
    const Result r = Split(text, 4096);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0].size(), std::size_t(1) << 20);
    EXPECT_EQ(r.lines[1], "end");
}

} // namespace
