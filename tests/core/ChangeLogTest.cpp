#include "core/ChangeLog.h"

#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using kevrola::NameTable;
using kevrola::RosterState;

namespace {

struct PassCase {
    const char* label;
    NameTable games, users;               // committed by the previous poll
    NameTable fetchedGames, fetchedUsers; // this poll
    std::vector<std::string> lines;       // without the stamp
};

void PrintTo(const PassCase& c, std::ostream* os) {
    *os << c.label;
}

RosterState State(const PassCase& c) {
    RosterState s;
    s.Games = c.games;
    s.GameCount = static_cast<int>(c.games.size());
    s.Users = c.users;
    s.UserCount = static_cast<int>(c.users.size());
    s.FetchedGames = c.fetchedGames;
    s.FetchedGameCount = static_cast<int>(c.fetchedGames.size());
    s.FetchedUsers = c.fetchedUsers;
    s.FetchedUserCount = static_cast<int>(c.fetchedUsers.size());
    return s;
}

struct PassesTest : ::testing::TestWithParam<PassCase> {
    kevrola::test::TempDir dir;
    kevrola::FixedClock clock{{"12/15/2026", "6:41:25 PM"}};
};

TEST_P(PassesTest, LogsEachDifferenceOnceInPassOrder) {
    const PassCase& c = GetParam();
    RosterState state = State(c);
    state.StatusList.Text().Add("a status file line");
    kevrola::HistoryLog log(dir.File("log.txt"));
    kevrola::PollChanges changes;
    changes.newUsers.push_back("left over from the poll before");

    ASSERT_TRUE(kevrola::LogChanges(state, clock, log, &changes));

    // The names behind the lines, line for line, in the same order.
    std::vector<std::string> named;
    for (const auto& [names, text] :
         {std::pair{&kevrola::NewGames(changes, state.FetchedGames), kevrola::NewGameText},
          {&kevrola::NewUsers(changes, state.FetchedUsers), kevrola::NewUserText},
          {&changes.goneGames, kevrola::DeleteGameText},
          {&changes.goneUsers, kevrola::DeleteUserText}})
        for (const std::string_view name : *names)
            named.push_back(text + std::string(name));
    EXPECT_EQ(named, c.lines);
    // A table that was empty makes every name new: they are the fetched table's, not a copy.
    EXPECT_EQ(changes.everyGameNew, state.Games.empty());
    EXPECT_EQ(changes.everyUserNew, state.Users.empty());
    if (changes.everyUserNew) {
        EXPECT_TRUE(changes.newUsers.empty());
    }

    std::vector<std::string> expected;
    std::string file;
    for (const auto& l : c.lines) {
        expected.push_back("12/15/2026[6:41:25 PM" + l);
        file += expected.back() + "\r\n";
    }
    EXPECT_EQ(state.StatusList.ToVector(), expected);
    EXPECT_EQ(state.Changed, c.lines.empty() ? 0 : 1);
    EXPECT_EQ(dir.Read("log.txt"), file);
}

INSTANTIATE_TEST_SUITE_P(
    Passes, PassesTest,
    ::testing::Values(
        PassCase{"FirstPoll",
                 {},
                 {},
                 {"g1", "g2", "g3"},
                 {"Ann", "Bob"},
                 {"] New game:g1", "] New game:g2", "] New game:g3", "] New user:Ann",
                  "] New user:Bob"}},
        PassCase{"SameInAnyOrder", {"g1", "g2"}, {"Ann", "Bob"}, {"g2", "g1"}, {"Bob", "Ann"}, {}},
        PassCase{"Unchanged", {"g1"}, {"Ann"}, {"g1"}, {"Ann"}, {}},
        PassCase{"CaseChangeIsNewThenDelete",
                 {},
                 {"bob"},
                 {},
                 {"Bob"},
                 {"] New user:Bob", "] Delete user:bob"}},
        PassCase{"TrailingBlankIsAnotherName",
                 {},
                 {"Bob"},
                 {},
                 {"Bob "},
                 {"] New user:Bob ", "] Delete user:Bob"}},
        PassCase{"DuplicateNewNameLoggedTwice",
                 {},
                 {},
                 {},
                 {"Ann", "Ann"},
                 {"] New user:Ann", "] New user:Ann"}},
        PassCase{"OnceAgainstTwiceIsNoChange", {}, {"Ann"}, {}, {"Ann", "Ann"}, {}},
        PassCase{"TwiceAgainstOnceIsNoChange", {}, {"Ann", "Ann"}, {}, {"Ann"}, {}},
        PassCase{"DuplicateLeavingNameLoggedTwice",
                 {},
                 {"Ann", "Ann"},
                 {},
                 {},
                 {"] Delete user:Ann", "] Delete user:Ann"}},
        PassCase{"GamesAndUsersNeverCompared",
                 {"Zed"},
                 {},
                 {},
                 {"Zed"},
                 {"] New user:Zed", "] Delete game:Zed"}},
        PassCase{"NewGameBeforeLeavingUser",
                 {},
                 {"Ann"},
                 {"g1"},
                 {},
                 {"] New game:g1", "] Delete user:Ann"}},
        PassCase{
            "AllFourKindsInOrder",
            {"oldg"},
            {"oldu"},
            {"newg"},
            {"newu"},
            {"] New game:newg", "] New user:newu", "] Delete game:oldg", "] Delete user:oldu"}},
        PassCase{"EmptyNameEndsWithTheColon", {}, {}, {""}, {""}, {"] New game:", "] New user:"}},
        PassCase{"OneReplacedAmongMany",
                 {},
                 {"a", "b", "c", "d", "e"},
                 {},
                 {"a", "b", "X", "d", "e"},
                 {"] New user:X", "] Delete user:c"}},
        PassCase{"JoinedAtTheFrontAndLeftAtTheEnd",
                 {},
                 {"a", "b", "c"},
                 {},
                 {"Z", "a", "b"},
                 {"] New user:Z", "] Delete user:c"}},
        PassCase{"DuplicateAmidAnUnchangedHeadAndTail",
                 {},
                 {"a", "b", "z"},
                 {},
                 {"a", "N", "b", "N", "z"},
                 {"] New user:N", "] New user:N"}},
        PassCase{"ReorderedWithOneNewcomer",
                 {},
                 {"a", "b", "c"},
                 {},
                 {"c", "n", "b", "a"},
                 {"] New user:n"}},
        PassCase{"MovedToTheEndIsNoChange",
                 {},
                 {"a", "b", "c", "d", "e"},
                 {},
                 {"a", "c", "d", "e", "b"},
                 {}},
        PassCase{"LeftHereAndCameBackThereAmidChurn",
                 {},
                 {"a", "b", "c", "d", "e", "f"},
                 {},
                 {"a", "X", "c", "d", "b", "f"},
                 {"] New user:X", "] Delete user:e"}},
        PassCase{"LeaversInTableOrder",
                 {},
                 {"Ann", "Bob", "Cid", "Dan"},
                 {},
                 {"Bob", "Dan"},
                 {"] Delete user:Ann", "] Delete user:Cid"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CommitRostersTest, FetchedTablesBecomeTheCommittedOnes) {
    for (const bool swap : {false, true}) {
        RosterState state = State(PassCase{"",
                                           {"g1", "g2"},
                                           {"Ann", "Bob", "Cid", "Dan", "Eve"},
                                           {"g3"},
                                           {"Bob", "Dan", "Fay"},
                                           {}});
        if (swap)
            kevrola::SwapInRosters(state);
        else
            kevrola::CommitRosters(state);
        EXPECT_EQ(state.Games, NameTable{"g3"});
        EXPECT_EQ(state.GameCount, 1);
        EXPECT_EQ(state.Users, (NameTable{"Bob", "Dan", "Fay"}));
        EXPECT_EQ(state.UserCount, 3);
        // The counts of the fetched tables still say what was fetched.
        EXPECT_EQ(state.FetchedUserCount, 3);
    }
}

// Each line takes the stamp of its own reading of the clock.
class SteppingClock : public kevrola::Clock {
public:
    const kevrola::Timestamp& Now() override {
        stamp_ = {"d" + std::to_string(++reads_), "t" + std::to_string(reads_)};
        return stamp_;
    }
    int reads_ = 0;

private:
    kevrola::Timestamp stamp_;
};

TEST(LogChangesTest, ReadsTheClockOncePerLineForBothPieces) {
    kevrola::test::TempDir dir;
    kevrola::HistoryLog log(dir.File("log.txt"));
    SteppingClock clock;
    RosterState state = State(PassCase{"", {}, {"Old"}, {"g"}, {"New"}, {}});
    ASSERT_TRUE(kevrola::LogChanges(state, clock, log));
    EXPECT_EQ(clock.reads_, 3);
    EXPECT_EQ(state.StatusList.ToVector(),
              (std::vector<std::string>{"d1[t1] New game:g", "d2[t2] New user:New",
                                        "d3[t3] Delete user:Old"}));
}

TEST(LogChangesTest, ALargeRosterWithOneChangeLogsJustThatChange) {
    kevrola::test::TempDir dir;
    kevrola::HistoryLog log(dir.File("log.txt"));
    kevrola::FixedClock clock({"D", "T"});
    RosterState state;
    for (int i = 0; i < 20000; ++i) {
        state.Users.push_back("u" + std::to_string(i));
        state.FetchedUsers.push_back(i == 123 ? "newcomer" : "u" + std::to_string(i));
    }
    state.UserCount = static_cast<int>(state.Users.size());
    state.FetchedUserCount = state.UserCount;
    ASSERT_TRUE(kevrola::LogChanges(state, clock, log));
    EXPECT_EQ(state.StatusList.ToVector(),
              (std::vector<std::string>{"D[T] New user:newcomer", "D[T] Delete user:u123"}));
}

// A poll that finds the roster as it was has nothing to write and opens no
// file: a missing log stays missing, one that cannot be opened does not fail it.
TEST(LogChangesTest, APollWithNothingToWriteLeavesTheLogUnopened) {
    for (const bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "log.txt cannot be opened" : "log.txt missing");
        kevrola::test::TempDir dir;
        if (blocked)
            std::filesystem::create_directory(dir.File("log.txt"));
        kevrola::HistoryLog log(dir.File("log.txt"));
        kevrola::FixedClock clock({"D", "T"});
        RosterState state = State(PassCase{"", {"g"}, {"Ann"}, {"g"}, {"Ann"}, {}});

        EXPECT_TRUE(kevrola::LogChanges(state, clock, log));
        EXPECT_FALSE(log.Failed());
        EXPECT_EQ(std::filesystem::exists(dir.File("log.txt")), blocked);

        // One change, and the same log is opened: the checks above would see an open.
        state.FetchedUsers.push_back("Bob");
        state.FetchedUserCount = 2;
        EXPECT_EQ(kevrola::LogChanges(state, clock, log), !blocked);
        EXPECT_TRUE(std::filesystem::exists(dir.File("log.txt")));
    }
}

} // namespace
