#include "core/NameTable.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using kevrola::NameTable;

namespace {

// Equality compares the buffer and the ends at once: tables whose bytes run
// together the same way must still differ where their names do.
struct EqualityCase {
    const char* label;
    NameTable a;
    NameTable b;
    bool equal;
};

class NameTableEqualityTest : public ::testing::TestWithParam<EqualityCase> {};

TEST_P(NameTableEqualityTest, EqualOnlyWhenTheNamesAre) {
    const EqualityCase& c = GetParam();
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.a.ToVector() == c.b.ToVector(), c.equal) << "the case itself is wrong";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameTableEqualityTest,
    ::testing::Values(EqualityCase{"BothEmpty", {}, {}, true},
                      EqualityCase{"Same", {"anna", "bob"}, {"anna", "bob"}, true},
                      EqualityCase{"SplitElsewhere", {"ann", "abob"}, {"anna", "bob"}, false},
                      EqualityCase{"AnEmptyNameIsAName", {""}, {}, false},
                      EqualityCase{"TwoEmptyNamesAreNotOne", {"", ""}, {""}, false},
                      EqualityCase{"EmptyNameMoved", {"", "a"}, {"a", ""}, false},
                      EqualityCase{"OtherOrder", {"a", "b"}, {"b", "a"}, false},
                      EqualityCase{"CaseMatters", {"Anna"}, {"anna"}, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(NameTableTest, HoldsAnyBytesInOrder) {
    const std::string nul("a\0b", 3);
    NameTable t;
    t.reserve(3, 8);
    for (const std::string& name : {std::string("x"), nul, std::string()})
        t.push_back(name);
    EXPECT_EQ(t.ToVector(), (std::vector<std::string>{"x", nul, ""}));
    EXPECT_EQ(t.front(), "x");
    EXPECT_EQ(t.back(), "");
    EXPECT_EQ(std::find(t.begin(), t.end(), nul) - t.begin(), 1);

    NameTable other{"y"};
    t.swap(other);
    EXPECT_EQ(t.ToVector(), std::vector<std::string>{"y"});
    EXPECT_EQ(other.size(), 3u);
    other.clear();
    EXPECT_TRUE(other.empty());
    other.push_back("z");
    EXPECT_EQ(other.ToVector(), std::vector<std::string>{"z"});
}

} // namespace
