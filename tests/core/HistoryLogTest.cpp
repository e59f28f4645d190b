#include "core/HistoryLog.h"

#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using kevrola::HistoryLog;
using kevrola::StringList;

namespace {

StringList List(std::initializer_list<const char*> lines) {
    StringList list;
    for (const char* l : lines)
        list.Add(l);
    return list;
}

struct HistoryLogTest : ::testing::Test {
    kevrola::test::TempDir dir;
    HistoryLog log{dir.File("log.txt")};
};

TEST_F(HistoryLogTest, EveryLineEndsWithCrLfAcrossPolls) {
    ASSERT_TRUE(log.Append(List({"one", "two"})));
    ASSERT_TRUE(log.Append(List({})));
    ASSERT_TRUE(log.Append(List({"three"})));
    EXPECT_EQ(dir.Read("log.txt"), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(HistoryLogTest, ALargeBatchWithLongLinesArrivesWholeAndInOrder) {
    StringList lines;
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        // Some lines are longer than one write, some exactly fill it with their break.
        const std::size_t length = i == 7    ? 10000
                                   : i == 11 ? 4094
                                             : static_cast<std::size_t>(i % 90);
        const std::string line(length, static_cast<char>('a' + i % 26));
        lines.Add(line);
        expected += line + "\r\n";
    }
    ASSERT_TRUE(log.Append(lines));
    EXPECT_EQ(dir.Read("log.txt"), expected);
}

TEST_F(HistoryLogTest, EnsureExistsCreatesAMissingFileAndKeepsAnExistingOne) {
    ASSERT_TRUE(log.EnsureExists());
    EXPECT_TRUE(std::filesystem::exists(dir.File("log.txt")));
    EXPECT_EQ(dir.Read("log.txt"), "");

    dir.Write("log.txt", "old history\r\n");
    ASSERT_TRUE(log.EnsureExists());
    EXPECT_EQ(dir.Read("log.txt"), "old history\r\n");
}

TEST_F(HistoryLogTest, EnsureExistsReportsALogThatCannotBeCreated) {
    std::filesystem::create_directory(dir.File("log.txt"));
    EXPECT_FALSE(log.EnsureExists());
    // What the front ends word: the kind of failure and the system's reason.
    EXPECT_EQ(log.LastFailure(), HistoryLog::Failure::Create);
    EXPECT_TRUE(log.Failed());
    EXPECT_FALSE(log.LastReason().empty());
}

TEST_F(HistoryLogTest, ALastLineCutShortStillGetsItsOwnLine) {
    // Cut inside a line, and cut between a line's CR and its LF.
    const std::pair<std::string, std::string> cases[] = {
        {"whole\r\nhalf a li", "whole\r\nhalf a li\r\nnext\r\n"},
        {"whole\r\nwhole too\r", "whole\r\nwhole too\r\nnext\r\n"},
    };
    for (const auto& [before, after] : cases) {
        dir.Write("log.txt", before);
        ASSERT_TRUE(log.Append(List({"next"})));
        EXPECT_EQ(dir.Read("log.txt"), after);
    }
}

TEST_F(HistoryLogTest, LinesOfAFailedAppendComeFirstOnceTheFileIsBack) {
    dir.Write("log.txt", "history\r\n");
    std::filesystem::rename(dir.File("log.txt"), dir.File("saved"));
    std::filesystem::create_directory(dir.File("log.txt"));

    EXPECT_FALSE(log.Append(List({"a1", "a2"})));
    EXPECT_EQ(log.LastFailure(), HistoryLog::Failure::Open);
    EXPECT_FALSE(log.LastReason().empty());
    EXPECT_FALSE(log.Append(List({"b1"})));
    EXPECT_EQ(log.PendingCount(), 3u);

    std::filesystem::remove(dir.File("log.txt"));
    std::filesystem::rename(dir.File("saved"), dir.File("log.txt"));
    ASSERT_TRUE(log.Append(List({"c1"})));
    EXPECT_EQ(log.PendingCount(), 0u);
    EXPECT_FALSE(log.Failed());
    EXPECT_EQ(log.LastFailure(), HistoryLog::Failure::None);
    EXPECT_TRUE(log.LastReason().empty());
    EXPECT_EQ(dir.Read("log.txt"), "history\r\na1\r\na2\r\nb1\r\nc1\r\n");
}

// The monitor shows the queued lines with the poll that wrote them, from what
// the log hands over: each of them once, only once they are in the file, and
// starting where the write did.
TEST_F(HistoryLogTest, TheQueueItWroteIsHandedOverOnceAndOnlyWhenWritten) {
    dir.Write("log.txt", "history\r\n");
    std::filesystem::rename(dir.File("log.txt"), dir.File("saved"));
    std::filesystem::create_directory(dir.File("log.txt"));
    EXPECT_FALSE(log.Append(List({"a1", "a2"})));
    EXPECT_FALSE(log.Append(List({"b1"})));
    EXPECT_TRUE(log.TakeWrittenQueue().Empty());

    std::filesystem::remove(dir.File("log.txt"));
    std::filesystem::rename(dir.File("saved"), dir.File("log.txt"));
    ASSERT_TRUE(log.Append(List({"c1"})));
    EXPECT_EQ(log.LastWriteAt(), 9);
    EXPECT_EQ(log.TakeWrittenQueue().ToVector(), (std::vector<std::string>{"a1", "a2", "b1"}));
    EXPECT_TRUE(log.TakeWrittenQueue().Empty());

    // Handed over but not taken: the next append does not hand it over again.
    std::filesystem::rename(dir.File("log.txt"), dir.File("saved"));
    std::filesystem::create_directory(dir.File("log.txt"));
    EXPECT_FALSE(log.Append(List({"d1"})));
    std::filesystem::remove(dir.File("log.txt"));
    std::filesystem::rename(dir.File("saved"), dir.File("log.txt"));
    ASSERT_TRUE(log.Append(List({"e1"})));
    ASSERT_TRUE(log.Append(List({"f1"})));
    EXPECT_TRUE(log.TakeWrittenQueue().Empty());
    EXPECT_EQ(dir.Read("log.txt"), "history\r\na1\r\na2\r\nb1\r\nc1\r\nd1\r\ne1\r\nf1\r\n");
}

// A log that cannot be written for days must not take the memory: past the
// cap the oldest lines go, counted, and the newest are written once it can.
TEST_F(HistoryLogTest, TheQueueDropsItsOldestLinesPastItsCap) {
    dir.Write("log.txt", "history\r\n");
    std::filesystem::rename(dir.File("log.txt"), dir.File("saved"));
    std::filesystem::create_directory(dir.File("log.txt"));
    log.SetMaxPendingBytes(16); // "a1\r\n" is 4 bytes

    EXPECT_FALSE(log.Append(List({"a1", "a2", "a3"})));
    EXPECT_EQ(log.TakeDroppedCount(), 0u);
    EXPECT_FALSE(log.Append(List({"b1", "b2"})));
    EXPECT_EQ(log.PendingCount(), 4u);
    EXPECT_EQ(log.TakeDroppedCount(), 1u);
    EXPECT_EQ(log.TakeDroppedCount(), 0u);
    // A batch larger than the cap by itself keeps only its own newest lines.
    EXPECT_FALSE(log.Append(List({"c1", "c2", "c3", "c4", "c5", "c6"})));
    EXPECT_EQ(log.TakeDroppedCount(), 6u);
    EXPECT_EQ(log.Pending().ToVector(), (std::vector<std::string>{"c3", "c4", "c5", "c6"}));

    std::filesystem::remove(dir.File("log.txt"));
    std::filesystem::rename(dir.File("saved"), dir.File("log.txt"));
    ASSERT_TRUE(log.Append(List({"d1"})));
    EXPECT_EQ(dir.Read("log.txt"), "history\r\nc3\r\nc4\r\nc5\r\nc6\r\nd1\r\n");
}

// Below the floor nothing is written, not even part of a batch, and the lines
// wait; the history already there is left alone.
TEST_F(HistoryLogTest, NothingIsWrittenThatWouldTakeTheDiskBelowItsFloor) {
    dir.Write("log.txt", "history\r\n");
    const std::filesystem::space_info space = std::filesystem::space(dir.File("log.txt"));
    if (space.available == static_cast<std::uintmax_t>(-1) || space.available > (1ULL << 60))
        GTEST_SKIP() << "the disk does not say what it has free";
    log.SetMinFreeBytes(space.available + (1 << 20));
    EXPECT_FALSE(log.Append(List({"a1", "a2"})));
    EXPECT_EQ(log.LastFailure(), HistoryLog::Failure::LowSpace);
    EXPECT_GT(log.LastFreeBytes(), 0u);
    EXPECT_LT(log.LastFreeBytes(), log.MinFreeBytes());
    EXPECT_EQ(dir.Read("log.txt"), "history\r\n");
    EXPECT_EQ(log.PendingCount(), 2u);

    log.SetMinFreeBytes(1 << 20);
    ASSERT_TRUE(log.Append(List({"b1"})));
    EXPECT_EQ(dir.Read("log.txt"), "history\r\na1\r\na2\r\nb1\r\n");
}

#if !defined(_WIN32)
// A write that stops part way, as on a full disk: the file-size limit lets the
// first bytes of the batch through and refuses the rest.
TEST_F(HistoryLogTest, AWriteCutShortLeavesNoHalfLineAndLosesNothing) {
    const std::string history = "12/14/2026[9:00:00 AM] New user:Ann\r\n";
    dir.Write("log.txt", history);
    {
        const kevrola::test::FileSizeLimit limit(history.size() + 10);
        ASSERT_TRUE(limit.Active());
        EXPECT_FALSE(log.Append(List({"a line longer than ten bytes", "another"})));
        EXPECT_EQ(dir.Read("log.txt"), history);
        EXPECT_FALSE(log.Append(List({"third"})));
        EXPECT_EQ(dir.Read("log.txt"), history);
    }
    ASSERT_TRUE(log.Append(List({})));
    EXPECT_EQ(dir.Read("log.txt"),
              history + "a line longer than ten bytes\r\nanother\r\nthird\r\n");
    ASSERT_TRUE(log.Append(List({"fourth"})));
    EXPECT_EQ(dir.Read("log.txt"),
              history + "a line longer than ten bytes\r\nanother\r\nthird\r\nfourth\r\n");
}
#endif

} // namespace
