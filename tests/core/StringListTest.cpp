#include "core/StringList.h"

#include "core/Errors.h"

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
