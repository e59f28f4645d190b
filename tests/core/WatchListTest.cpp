#include "core/WatchList.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using kevrola::WatchList;

namespace {

struct ReadCase {
    const char* label;
    std::string text;
    std::vector<std::string> watched;
    std::vector<std::string> notWatched;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.label;
}

struct WatchListReadTest : ::testing::TestWithParam<ReadCase> {};

TEST_P(WatchListReadTest, WatchesExactlyTheNamesOnItsLines) {
    const ReadCase& c = GetParam();
    const WatchList list(c.text);
    for (const std::string& name : c.watched)
        EXPECT_TRUE(list.Contains(name)) << name;
    for (const std::string& name : c.notWatched)
        EXPECT_FALSE(list.Contains(name)) << name;
    EXPECT_EQ(list.Count(), c.watched.size());
}

INSTANTIATE_TEST_SUITE_P(
    Reading, WatchListReadTest,
    ::testing::Values(
        ReadCase{"Empty", "", {}, {"", "anna"}},
        ReadCase{"EveryLineEnd", "anna\r\nbob\ncid\rdan", {"anna", "bob", "cid", "dan"}, {""}},
        ReadCase{"EmptyLinesHoldNoName", "\n\r\n\nanna\n\n", {"anna"}, {""}},
        ReadCase{"ByteForByte", "Anna\nbob \n", {"Anna", "bob "}, {"anna", "ANNA", "bob", " bob"}},
        // A name the server spells in another encoding is watched in that
        // encoding, never decoded or repaired.
        ReadCase{"NotUtf8",
                 "J\xF6rg\n\xC3\xA9mile\n",
                 {"J\xF6rg", "\xC3\xA9mile"},
                 {"J\xC3\xB6rg", "\xE9mile", "J?rg"}},
        ReadCase{"ByteOrderMarkIsNoPartOfTheName",
                 "\xEF\xBB\xBF"
                 "anna\nbob",
                 {"anna", "bob"},
                 {"\xEF\xBB\xBF"
                  "anna"}},
        ReadCase{"MarkOnlyAtTheStart",
                 "anna\n\xEF\xBB\xBF"
                 "bob",
                 {"anna", "\xEF\xBB\xBF"
                          "bob"},
                 {"bob"}},
        ReadCase{"TwiceIsOnce", "anna\nanna\n", {"anna"}, {}},
        // Names that share a length, and long ones of different lengths.
        ReadCase{
            "Lengths",
            "ann\n" + std::string(63, 'a') + "\n" + std::string(200, 'b') + "\n",
            {"ann", std::string(63, 'a'), std::string(200, 'b')},
            {"bob", "anna", std::string(63, 'b'), std::string(64, 'a'), std::string(199, 'b')}}),
    [](const auto& info) { return std::string(info.param.label); });

struct EditCase {
    const char* label;
    std::string text;
    bool add;
    std::string name;
    std::string expected;
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.label;
}

struct WatchListEditTest : ::testing::TestWithParam<EditCase> {};

TEST_P(WatchListEditTest, ChangesOnlyTheLinesOfThatName) {
    const EditCase& c = GetParam();
    const std::string edited =
        c.add ? WatchList::Added(c.text, c.name) : WatchList::Removed(c.text, c.name);
    EXPECT_EQ(edited, c.expected);
    EXPECT_EQ(WatchList(edited).Contains(c.name), c.add);
}

INSTANTIATE_TEST_SUITE_P(
    Editing, WatchListEditTest,
    ::testing::Values(
        EditCase{"AddToNothing", "", true, "anna", "anna\n"},
        EditCase{"AddKeepsTheFilesLineEnds", "anna\r\nbob\r\n", true, "cid",
                 "anna\r\nbob\r\ncid\r\n"},
        EditCase{"AddAfterALastLineWithoutBreak", "anna\r\nbob", true, "cid",
                 "anna\r\nbob\r\ncid\r\n"},
        EditCase{"AddWhatIsThereChangesNothing", "anna\nbob", true, "anna", "anna\nbob"},
        EditCase{"AddNotUtf8Verbatim", "anna\n", true, "J\xF6rg", "anna\nJ\xF6rg\n"},
        EditCase{"AddKeepsTheMark", "\xEF\xBB\xBF", true, "anna",
                 "\xEF\xBB\xBF"
                 "anna\n"},
        EditCase{"RemoveEveryLineOfIt", "anna\r\nbob\nanna\rcid", false, "anna", "bob\ncid"},
        EditCase{"RemoveKeepsOtherBytes", "\n x \nbob\n\n", false, "bob", "\n x \n\n"},
        EditCase{"RemoveTheFirstKeepsTheMark",
                 "\xEF\xBB\xBF"
                 "anna\r\nbob\r\n",
                 false, "anna",
                 "\xEF\xBB\xBF"
                 "bob\r\n"},
        EditCase{"RemoveIsByteForByte", "Anna\nanna \n", false, "anna", "Anna\nanna \n"},
        EditCase{"RemoveTheLastLine", "anna\nbob", false, "bob", "anna\n"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(WatchListTest, ANameWithALineBreakOrNoneAtAllCannotBeStored) {
    for (const std::string name : {"", "a\nb", "a\rb"}) {
        EXPECT_FALSE(WatchList::Storable(name));
        EXPECT_EQ(WatchList::Added("anna\n", name), "anna\n");
    }
    EXPECT_EQ(WatchList::Removed("anna\n\nbob\n", ""), "anna\n\nbob\n");
}

} // namespace
