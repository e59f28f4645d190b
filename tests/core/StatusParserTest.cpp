/*
 * Checks how a status file with [GAMES] and [USERS] sections becomes the fetched name tables of a
 * RosterState. There are two routes: a StringList read whole by ParseUsers and then ParseGames,
 * and a StatusStream fed in slices, finished, and then delivered. Both routes run the same cases
 * and must give the same tables. LoadStatus is tested separately: it reads server.dat from AppDir
 * and enforces a size limit. Its failure tests check both the message and which tables survive.
 * StatusStream.Unchanged is tested against committed tables, including whether those same tables
 * are handed back.
 */
#include "core/StatusParser.h"

#include "core/Errors.h"
#include "core/StatusStream.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using kevrola::NameTable;
using kevrola::RosterState;
using kevrola::StatusStream;

namespace {

// The file as a socket might hand it over: in slices of `slice` bytes (0: whole), each into
// a buffer of its own that is gone once fed, so that the reader cannot keep a view of it.
void FeedInSlices(StatusStream& stream, const std::string& file, std::size_t slice) {
    // Slice 0 becomes one byte longer than the file, so the loop feeds it as a single piece. An
    // empty file gives no Feed at all, only Finish.
    if (slice == 0)
        slice = file.size() + 1;
    for (std::size_t at = 0; at < file.size(); at += slice) {
        // piece is a new string on each pass and is destroyed at the end of it. Any view the
        // stream kept into it would dangle.
        const std::string piece = file.substr(at, slice);
        stream.Feed(piece);
    }
    stream.Finish();
}

// Cuts that fall in every place of a short file: one byte, between the CR and LF of a break,
// inside a header, inside a name.
const std::size_t Slices[] = {1, 2, 3, 5, 8, 13, 0};

struct ParseCase {
    const char* label;
    std::string file;
    NameTable games;
    NameTable users;
    // The 0-based line index of the [USERS] header that ParseUsers is expected to return.
    int usersIndex;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.label;
}

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, FillsTheFetchedTablesInFileOrder) {
    const ParseCase& c = GetParam();
    const auto list = kevrola::StringList::FromText(c.file);
    RosterState state;
    const int users = kevrola::ParseUsers(list, state);
    kevrola::ParseGames(list, users - 1, state);
    EXPECT_EQ(users, c.usersIndex);
    EXPECT_EQ(state.FetchedGames, c.games);
    EXPECT_EQ(state.FetchedUsers, c.users);
    EXPECT_EQ(state.FetchedGameCount, static_cast<int>(c.games.size()));
    EXPECT_EQ(state.FetchedUserCount, static_cast<int>(c.users.size()));
}

// The reader that takes the file as it arrives gives the tables of the one that reads it whole.
TEST_P(ParseTest, AStreamGivesTheSameTablesInAnySlices) {
    const ParseCase& c = GetParam();
    for (const std::size_t slice : Slices) {
        SCOPED_TRACE("slices of " + std::to_string(slice));
        StatusStream stream;
        FeedInSlices(stream, c.file, slice);
        RosterState state;
        // Deliver comes after Finish, which FeedInSlices has already called. It fills the same
        // four fields that ParseUsers and ParseGames fill.
        stream.Deliver(state);
        EXPECT_EQ(state.FetchedGames, c.games);
        EXPECT_EQ(state.FetchedUsers, c.users);
        EXPECT_EQ(state.FetchedGameCount, static_cast<int>(c.games.size()));
        EXPECT_EQ(state.FetchedUserCount, static_cast<int>(c.users.size()));
    }
}

// A break is added after every line, the last one included. A file without a final break has to be
// written out by hand, as NoBreakAfterLastLine is.
std::string Lines(std::initializer_list<const char*> lines, const char* brk = "\r\n") {
    std::string text;
    for (const char* l : lines)
        text += std::string(l) + brk;
    return text;
}

// "\0002" is the three-digit octal escape for NUL followed by the character 2; "\02" would be one
// different byte. Subtracting 1 from sizeof drops only the literal's terminator, so the NUL inside
// stays in the string.
const char WithNulBytes[] = "[GAMES]\n1,g\n[USERS]\n1,u\n\0002,v\n";
const std::string WithNul(WithNulBytes, sizeof WithNulBytes - 1);

// The first line has commas but lies above the games header, so it is no entry. "a,b,u1" yields
// u1, the text after the last comma.
const auto SevenLines = {"any, text, here", "[GAMES]", "1,g1", "2,g2", "[USERS]", "a,b,u1", "c,u2"};

INSTANTIATE_TEST_SUITE_P(
    Sections, ParseTest,
    ::testing::Values(
        ParseCase{"SevenLineExample", Lines(SevenLines), {"g1", "g2"}, {"u1", "u2"}, 4},
        ParseCase{"LfOnly", Lines(SevenLines, "\n"), {"g1", "g2"}, {"u1", "u2"}, 4},
        ParseCase{"CrOnly", Lines(SevenLines, "\r"), {"g1", "g2"}, {"u1", "u2"}, 4},
        ParseCase{"NoBreakAfterLastLine",
                  "x\r\n[GAMES]\r\n1,g1\r\n2,g2\r\n[USERS]\r\na,b,u1\r\nc,u2",
                  {"g1", "g2"},
                  {"u1", "u2"},
                  4},
        ParseCase{"UsersHeaderLast", Lines({"[GAMES]", "1,g", "[USERS]"}), {"g"}, {}, 2},
        ParseCase{"GamesRightAboveUsers", Lines({"[GAMES]", "[USERS]", "1,u"}), {}, {"u"}, 1},
        ParseCase{"LastUsersHeaderWins",
                  Lines({"[GAMES]", "1,g", "[USERS]", "1,old", "[USERS]", "1,new"}),
                  {"g", "old"},
                  {"new"},
                  4},
        ParseCase{"NearestGamesHeaderAboveUsers",
                  Lines({"[GAMES]", "1,far", "[GAMES]", "1,near", "[USERS]", "1,u"}),
                  {"near"},
                  {"u"},
                  4},
        ParseCase{"GamesHeaderBelowUsersIsAnEntry",
                  Lines({"[GAMES]", "1,g", "[USERS]", "1,u", "[GAMES]"}),
                  {"g"},
                  {"u"},
                  2},
        ParseCase{"LinesAboveGamesIgnored",
                  Lines({"[USERS] ,junk", "1,2,3", "[GAMES]", "1,g", "[USERS]"}),
                  {"g"},
                  {},
                  4},
        ParseCase{"NameKeepsBlanksCaseAndQuotes",
                  Lines({"[GAMES]", "1, Big \"Game\" ", "[USERS]", "1,2,third", "1,"}),
                  {" Big \"Game\" "},
                  {"third", ""},
                  2},
        ParseCase{"LinesWithoutCommaAreNoEntries",
                  Lines({"[GAMES]", "nocomma", "", "1,g", "[USERS]", "1,u", "", ""}),
                  {"g"},
                  {"u"},
                  4},
        ParseCase{"WrongCaseOrBlanksAreNoHeaders",
                  Lines({"[GAMES]", "1,g", "[games] ", " [GAMES]", "[USERS]", "[users]", "[USERS] ",
                         "1,u"}),
                  {"g"},
                  {"u"},
                  4},
        ParseCase{"NulEndsTheFile", WithNul, {"g"}, {"u"}, 2},
        ParseCase{"HighBytesStayBytes",
                  Lines({"[GAMES]", "1,\xc8\xe3\xf0\xe0", "[USERS]", "1,\xff"}),
                  {"\xc8\xe3\xf0\xe0"},
                  {"\xff"},
                  2}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ExtractNameTest, TakesTheTextAfterTheLastComma) {
    EXPECT_EQ(kevrola::ExtractName("a,b,c d"), std::optional<std::string_view>("c d"));
    EXPECT_EQ(kevrola::ExtractName("ends with,"), std::optional<std::string_view>(""));
    EXPECT_EQ(kevrola::ExtractName("no comma"), std::nullopt);
}

// The name is searched for eight bytes at a time, so a comma is put at every place of lines
// around a word's length, among bytes one bit away from a comma that must not be taken for one.
TEST(ExtractNameTest, FindsTheLastCommaAtEveryPlace) {
    // When first or second equals length, that comma is left out, and when they are equal only one
    // comma is placed. This produces lines with zero, one and two commas. rfind gives the
    // reference answer.
    const char near[] = {'\x2d', '\x2b', '\xac', '\x0c', '\x2e', '\x00'};
    for (std::size_t length = 0; length <= 27; ++length)
        for (std::size_t filler = 0; filler < sizeof near; ++filler)
            for (std::size_t first = 0; first <= length; ++first)
                for (std::size_t second = first; second <= length; ++second) {
                    std::string line(length, near[filler]);
                    if (first < length)
                        line[first] = ',';
                    if (second < length)
                        line[second] = ',';
                    const std::string_view view(line);
                    const auto comma = view.rfind(',');
                    const auto expected =
                        comma == std::string_view::npos
                            ? std::nullopt
                            : std::optional<std::string_view>(view.substr(comma + 1));
                    const auto got = kevrola::ExtractName(view);
                    ASSERT_EQ(got, expected) << "length " << length << ", commas at " << first
                                             << " and " << second << ", filler " << filler;
                    if (got) {
                        // The result has to end exactly where the line ends, which shows it is a
                        // view into the line rather than a copy.
                        ASSERT_EQ(got->data() + got->size(), view.data() + view.size());
                    }
                }
}

// With 120 games and 5000 users, the tables must grow far past fifty entries and keep the last
// name of each section in place.
TEST(ParseTest, SectionsPastFiftyEntriesKeepEveryName) {
    std::string file = "[GAMES]\n";
    for (int i = 0; i < 120; ++i)
        file += "1,g" + std::to_string(i) + "\n";
    file += "[USERS]\n";
    for (int i = 0; i < 5000; ++i)
        file += "1,u" + std::to_string(i) + "\n";
    RosterState state;
    const auto list = kevrola::StringList::FromText(file);
    kevrola::ParseGames(list, kevrola::ParseUsers(list, state) - 1, state);
    ASSERT_EQ(state.FetchedGameCount, 120);
    ASSERT_EQ(state.FetchedUserCount, 5000);
    EXPECT_EQ(state.FetchedGames.size(), 120u);
    EXPECT_EQ(state.FetchedGames.back(), "g119");
    EXPECT_EQ(state.FetchedUsers.back(), "u4999");
}

// The failures of LoadStatus: the message, and what the tables hold afterwards
// (they start from a previous poll's g0/u0).
struct FailureCase {
    const char* label;
    std::optional<std::string> file; // nullopt: no server.dat at all
    std::string message;             // "%s" stands for the file's full path
    NameTable usersAfter;
    NameTable gamesAfter;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.label;
}

class LoadStatusFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(LoadStatusFailureTest, FailsWithTheMessageAndLeavesTheState) {
    const FailureCase& c = GetParam();
    kevrola::test::TempDir dir;
    if (c.file)
        dir.Write("server.dat", *c.file);

    RosterState state;
    state.AppDir = dir.Path();
    state.FetchedGames = {"g0"};
    state.FetchedGameCount = 1;
    state.FetchedUsers = {"u0"};
    state.FetchedUserCount = 1;
    // The status list is given a line so that the Missing case can show it is emptied even though
    // the open fails.
    state.StatusList.Text().Add("previous poll");

    std::string message = c.message;
    // Only the Missing message contains "%s"; every other message is compared as written.
    if (auto at = message.find("%s"); at != std::string::npos)
        message.replace(at, 2, dir.File("server.dat"));
    try {
        kevrola::LoadStatus(state);
        FAIL() << "LoadStatus did not fail";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
    // In NoGamesHeader and UsersHeaderFirst the users are already replaced when the missing games
    // header raises the error. Every other failure leaves both tables at the previous poll's g0
    // and u0.
    EXPECT_EQ(state.FetchedUsers, c.usersAfter);
    EXPECT_EQ(state.FetchedUserCount, static_cast<int>(c.usersAfter.size()));
    EXPECT_EQ(state.FetchedGames, c.gamesAfter);
    EXPECT_EQ(state.FetchedGameCount, static_cast<int>(c.gamesAfter.size()));
    if (!c.file) {
        EXPECT_TRUE(state.StatusList.Empty());
    }
}

TEST_P(LoadStatusFailureTest, AStreamFailsAlike) {
    const FailureCase& c = GetParam();
    if (!c.file)
        GTEST_SKIP() << "a stream has no file to miss";
    for (const std::size_t slice : Slices) {
        SCOPED_TRACE("slices of " + std::to_string(slice));
        RosterState state;
        state.FetchedGames = {"g0"};
        state.FetchedGameCount = 1;
        state.FetchedUsers = {"u0"};
        state.FetchedUserCount = 1;
        // The stream is given the state's committed tables, which are default here, to compare
        // against while it reads.
        StatusStream stream(state.Games, state.Users);
        FeedInSlices(stream, *c.file, slice);
        // No failing file matches the committed tables, so Unchanged is false in every case.
        EXPECT_FALSE(stream.Unchanged());
        try {
            stream.Deliver(state);
            FAIL() << "Deliver did not fail";
        } catch (const kevrola::EListError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(state.FetchedUsers, c.usersAfter);
        EXPECT_EQ(state.FetchedUserCount, static_cast<int>(c.usersAfter.size()));
        EXPECT_EQ(state.FetchedGames, c.gamesAfter);
        EXPECT_EQ(state.FetchedGameCount, static_cast<int>(c.gamesAfter.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, LoadStatusFailureTest,
    ::testing::Values(
        FailureCase{"Missing", std::nullopt, "Cannot open file %s", {"u0"}, {"g0"}},
        FailureCase{"EmptyFile", "", "List index out of bounds (-1)", {"u0"}, {"g0"}},
        FailureCase{"NoUsersHeader",
                    "[GAMES]\n1,g\n2,h\n",
                    "List index out of bounds (-1)",
                    {"u0"},
                    {"g0"}},
        FailureCase{"LowerCaseUsersHeader",
                    "[GAMES]\n[users]\n1,u\n",
                    "List index out of bounds (-1)",
                    {"u0"},
                    {"g0"}},
        FailureCase{
            "NoGamesHeader", "x\n[USERS]\n1,u1\n", "List index out of bounds (-1)", {"u1"}, {"g0"}},
        FailureCase{"UsersHeaderFirst",
                    "[USERS]\n1,u1\n1,u2\n",
                    "List index out of bounds (-1)",
                    {"u1", "u2"},
                    {"g0"}},
        FailureCase{"NotAnHttpBody",
                    "<html><body>404 Not Found</body></html>\n",
                    "List index out of bounds (-1)",
                    {"u0"},
                    {"g0"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(LoadStatusTest, ReadsTheFileInTheProgramFolder) {
    kevrola::test::TempDir dir;
    dir.Write("server.dat", "v1\r\n[GAMES]\r\n1,g1\r\n[USERS]\r\n5,Ann\r\n6,Bob\r\n");
    RosterState state;
    state.AppDir = dir.Path();
    kevrola::LoadStatus(state);
    EXPECT_EQ(state.FetchedGames, NameTable{"g1"});
    EXPECT_EQ(state.FetchedUsers, (NameTable{"Ann", "Bob"}));
    // The file has six lines; the final break does not add a seventh.
    EXPECT_EQ(state.StatusList.Count(), 6u);
}

// A status file that someone else made too large is refused before it is parsed: the tables of
// the last good poll stay for the next one to be compared with.
TEST(LoadStatusTest, AFileOverTheLimitLeavesTheTables) {
    kevrola::test::TempDir dir;
    const std::string file = "[GAMES]\r\n[USERS]\r\n1,Ann\r\n";
    dir.Write("server.dat", file);
    RosterState state;
    state.AppDir = dir.Path();
    state.FetchedUsers = {"u0"};
    state.FetchedUserCount = 1;

    // The limit is inclusive: one byte under the file's size refuses the file, and exactly its
    // size reads it.
    EXPECT_THROW(kevrola::LoadStatus(state, file.size() - 1), kevrola::EFileTooLarge);
    EXPECT_EQ(state.FetchedUsers, NameTable{"u0"});
    EXPECT_EQ(state.FetchedUserCount, 1);

    kevrola::LoadStatus(state, file.size());
    EXPECT_EQ(state.FetchedUsers, NameTable{"Ann"});
}

// A status file is unchanged when its tables are the committed ones, name for name and in
// order, whatever else its bytes say; then the committed tables are handed back, not copied.
struct UnchangedCase {
    const char* label;
    std::string file;
    bool unchanged;
};

void PrintTo(const UnchangedCase& c, std::ostream* os) {
    *os << c.label;
}

class StatusStreamTest : public ::testing::TestWithParam<UnchangedCase> {};

const NameTable CommittedGames{"Duel", "Arena"};
const NameTable CommittedUsers{"Ann", "Bob", "Cid"};

TEST_P(StatusStreamTest, KnowsAnUnchangedRosterExactly) {
    const UnchangedCase& c = GetParam();
    for (const std::size_t slice : Slices) {
        SCOPED_TRACE("slices of " + std::to_string(slice));
        StatusStream stream(CommittedGames, CommittedUsers);
        FeedInSlices(stream, c.file, slice);
        EXPECT_EQ(stream.Unchanged(), c.unchanged);
        RosterState state;
        try {
            stream.Deliver(state);
        } catch (const kevrola::EListError&) {
            EXPECT_FALSE(c.unchanged);
            continue;
        }
        // The result is worked out again from the delivered tables, so a case with the wrong flag
        // fails here instead of passing unnoticed.
        const bool same =
            state.FetchedGames == CommittedGames && state.FetchedUsers == CommittedUsers;
        EXPECT_EQ(same, c.unchanged) << "the case itself is wrong";
        if (c.unchanged) {
            // Equal BytesData pointers show that the committed tables themselves were handed back.
            EXPECT_EQ(state.FetchedUsers.BytesData(), CommittedUsers.BytesData());
            EXPECT_EQ(state.FetchedGames.BytesData(), CommittedGames.BytesData());
        }
    }
}

// ANulEndsTheLastName is 51 bytes, which is every byte but the literal's terminator. "\0d" is NUL
// followed by the letter d, and the NUL ends the file, so the last name is Cid. In
// AnEarlierUsersSectionRunsIntoTheGames the first "[USERS]" has no comma and gives no name, so
// Arena is read as the second game.
INSTANTIATE_TEST_SUITE_P(
    Rosters, StatusStreamTest,
    ::testing::Values(
        UnchangedCase{
            "SameFile",
            Lines({"x", "[GAMES]", "1,Duel", "1,Arena", "[USERS]", "7,Ann", "7,Bob", "7,Cid"}),
            true},
        UnchangedCase{"OtherFieldsLineEndsAndPreamble",
                      Lines({"uptime 5", "[GAMES]", "9,9,Duel", "2,Arena", "no comma", "[USERS]",
                             "1,Ann", "8,Bob", "7,Cid"},
                            "\n"),
                      true},
        UnchangedCase{"OneNameChanged",
                      Lines({"[GAMES]", "1,Duel", "1,Arena", "[USERS]", "7,Ann", "7,Bob", "7,Cud"}),
                      false},
        UnchangedCase{
            "OneMoreAtTheEnd",
            Lines({"[GAMES]", "1,Duel", "1,Arena", "[USERS]", "7,Ann", "7,Bob", "7,Cid", "7,Dan"}),
            false},
        UnchangedCase{"OneFewer",
                      Lines({"[GAMES]", "1,Duel", "1,Arena", "[USERS]", "7,Ann", "7,Bob"}), false},
        UnchangedCase{"SameNamesOtherOrder",
                      Lines({"[GAMES]", "1,Duel", "1,Arena", "[USERS]", "7,Bob", "7,Ann", "7,Cid"}),
                      false},
        UnchangedCase{"GamesChanged",
                      Lines({"[GAMES]", "1,Duel", "[USERS]", "7,Ann", "7,Bob", "7,Cid"}), false},
        UnchangedCase{"ANameCutShortByTheEnd",
                      "[GAMES]\r\n1,Duel\r\n1,Arena\r\n[USERS]\r\n7,Ann\r\n7,Bob\r\n7,Ci", false},
        UnchangedCase{
            "ANulEndsTheLastName",
            std::string("[GAMES]\n1,Duel\n1,Arena\n[USERS]\n7,Ann\n7,Bob\n7,Cid\0d\n", 51), true},
        UnchangedCase{"AnEarlierUsersSectionRunsIntoTheGames",
                      Lines({"[GAMES]", "1,Duel", "[USERS]", "1,Arena", "[USERS]", "7,Ann", "7,Bob",
                             "7,Cid"}),
                      true},
        UnchangedCase{"NoGamesHeader", Lines({"[USERS]", "7,Ann", "7,Bob", "7,Cid"}), false},
        UnchangedCase{"NoHeaderAtAll", Lines({"7,Ann", "7,Bob", "7,Cid"}), false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(LoadStatusTest, ADirectoryInPlaceOfTheFileIsAnOpenError) {
    kevrola::test::TempDir dir;
    // A directory sits where server.dat should be, so opening the path fails even though something
    // exists there.
    std::filesystem::create_directory(dir.File("server.dat"));
    RosterState state;
    state.AppDir = dir.Path();
    EXPECT_THROW(kevrola::LoadStatus(state), kevrola::EFOpenError);
}

} // namespace
