#include "core/StringList.h"

#include "core/Errors.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using kevrola::StringList;

namespace {

struct SplitCase {
    const char* label;
    std::string text;
    std::vector<std::string> lines;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.label;
}

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, SplitsLikeTheStatusFileReader) {
    EXPECT_EQ(StringList::FromText(GetParam().text).ToVector(), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, SplitTest,
    ::testing::Values(
        SplitCase{"Empty", "", {}}, SplitCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
        SplitCase{"LfOnly", "a\nb\n", {"a", "b"}}, SplitCase{"CrOnly", "a\rb\r", {"a", "b"}},
        SplitCase{"Mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        SplitCase{"LastLineWithoutBreak", "a\nb", {"a", "b"}},
        SplitCase{"TwoBreaksMakeAnEmptyLine", "a\n\nb\n", {"a", "", "b"}},
        SplitCase{"DoubleBreakAtEnd", "a\r\n\r\n", {"a", ""}},
        SplitCase{"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
        SplitCase{"OnlyABreak", "\r\n", {""}},
        SplitCase{"NulEndsTheText", std::string("a\nb\0c\nd\n", 8), {"a", "b"}},
        SplitCase{"NulAtStart", std::string("\0a\n", 3), {}},
        SplitCase{"HighBytesKept", "\xcf\xf0\xe8\xe2\xe5\xf2\n", {"\xcf\xf0\xe8\xe2\xe5\xf2"}}),
    [](const auto& info) { return std::string(info.param.label); });

// Lines past 4 GiB of text take wide spans; the limit lowered, a few bytes reach them.
class WideSpanTest : public ::testing::Test {
protected:
    void SetUp() override { StringList::SetNarrowLimitForTests(6); }
    void TearDown() override { StringList::SetNarrowLimitForTests(UINT32_MAX); }
};

TEST_F(WideSpanTest, LinesReadTheSameOnEitherSideOfTheLimit) {
    const std::vector<std::string> lines = {"one", "two", "three", "", "four"};
    for (const auto& c : {SplitCase{"small", "a\nb", {"a", "b"}},
                          SplitCase{"large", "one\r\ntwo\nthree\n\nfour", lines}})
        EXPECT_EQ(StringList::FromText(c.text).ToVector(), c.lines) << c.label;

    StringList built;
    built.ReserveMore(2, 6);
    built.Add("one");
    built.AddJoined({"t", "w", "o"}); // ends at 6, the last narrow byte
    built.Add("three");               // widens
    built.Add("");
    built.AddJoined({"fo", "ur"});
    EXPECT_EQ(built.ToVector(), lines);
    EXPECT_EQ(built.Count(), lines.size());
    EXPECT_EQ(built.Get(4), "four");
    EXPECT_THROW(built.Get(5), kevrola::EListError);
    EXPECT_EQ(built, StringList::FromText("one\ntwo\nthree\n\nfour"));

    StringList narrow;
    narrow.Add("ab");
    StringList joined = narrow;
    joined.Append(built);
    StringList expected = StringList::FromText("ab\none\ntwo\nthree\n\nfour");
    EXPECT_EQ(joined, expected);
    StringList wideFirst = built;
    wideFirst.Append(narrow);
    EXPECT_EQ(wideFirst.ToVector().back(), "ab");

    built.Clear();
    EXPECT_TRUE(built.Empty());
    built.Add("x");
    EXPECT_EQ(built.ToVector(), std::vector<std::string>{"x"});
}

TEST(StringListTest, IndexedReadOutsideTheListFailsWithTheIndex) {
    const StringList list = StringList::FromText("one\ntwo\n");
    EXPECT_EQ(list.Get(1), "two");
    for (long long bad : {-1LL, 2LL}) {
        try {
            list.Get(bad);
            FAIL() << "no error for index " << bad;
        } catch (const kevrola::EListError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "List index out of bounds (" + std::to_string(bad) + ")");
        }
    }
}

} // namespace
