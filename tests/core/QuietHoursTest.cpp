#include "core/QuietHours.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using kevrola::QuietHours;

namespace {

int At(int hours, int minutes) {
    return hours * 60 + minutes;
}

struct QuietCase {
    const char* range;
    int minute;
    bool quiet;
};

void PrintTo(const QuietCase& c, std::ostream* os) {
    *os << c.range << " at " << c.minute / 60 << ":" << c.minute % 60;
}

struct QuietHoursContainsTest : ::testing::TestWithParam<QuietCase> {};

TEST_P(QuietHoursContainsTest, StartsAtItsFirstMinuteAndEndsBeforeItsLast) {
    const QuietCase& c = GetParam();
    const std::optional<QuietHours> quiet = QuietHours::Parse(c.range);
    ASSERT_TRUE(quiet);
    EXPECT_EQ(quiet->Contains(c.minute), c.quiet);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, QuietHoursContainsTest,
    ::testing::Values(
        // Across midnight.
        QuietCase{"23:00-07:00", At(22, 59), false}, QuietCase{"23:00-07:00", At(23, 0), true},
        QuietCase{"23:00-07:00", At(23, 59), true}, QuietCase{"23:00-07:00", At(0, 0), true},
        QuietCase{"23:00-07:00", At(6, 59), true}, QuietCase{"23:00-07:00", At(7, 0), false},
        QuietCase{"23:00-07:00", At(12, 0), false},
        // Within one day.
        QuietCase{"13:30-14:15", At(13, 29), false}, QuietCase{"13:30-14:15", At(13, 30), true},
        QuietCase{"13:30-14:15", At(14, 14), true}, QuietCase{"13:30-14:15", At(14, 15), false},
        QuietCase{"13:30-14:15", At(2, 0), false},
        // Ending at midnight, and starting there.
        QuietCase{"22:00-00:00", At(23, 59), true}, QuietCase{"22:00-00:00", At(0, 0), false},
        QuietCase{"00:00-06:00", At(0, 0), true}, QuietCase{"00:00-06:00", At(23, 59), false},
        // One minute long, and all but one.
        QuietCase{"12:00-12:01", At(12, 0), true}, QuietCase{"12:00-12:01", At(12, 1), false},
        QuietCase{"12:01-12:00", At(12, 0), false}, QuietCase{"12:01-12:00", At(11, 59), true}));

TEST(QuietHoursTest, ReadsBackWhatItWrites) {
    for (const char* text : {"23:00-07:00", "00:00-23:59", "09:05-17:45"}) {
        const std::optional<QuietHours> quiet = QuietHours::Parse(text);
        ASSERT_TRUE(quiet) << text;
        EXPECT_EQ(quiet->ToString(), text);
    }
}

TEST(QuietHoursTest, RefusesWhatIsNoSpanOfTheDay) {
    for (const char* text :
         {"", "23:00", "23:00-", "-07:00", "7:00-8:00", "23:00-07:00 ", " 23:00-07:00",
          "24:00-07:00", "23:60-07:00", "23:00-07:0x", "23:00~07:00", "23.00-07.00", "08:00-08:00",
          "+1:00-02:00", "23:00-07:00-08:00"})
        EXPECT_FALSE(QuietHours::Parse(text)) << '"' << text << '"';
}

} // namespace
