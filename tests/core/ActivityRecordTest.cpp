#include "core/ActivityRecord.h"

#include <gtest/gtest.h>
#include <string>

using kevrola::ActivityLine;
using kevrola::ActivitySample;
using kevrola::ParseActivityLine;
using kevrola::ParseUtcIsoTime;
using kevrola::UtcIsoTime;

namespace {

struct TimeCase {
    std::int64_t seconds;
    const char* text;
};

class UtcIsoTimeTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(UtcIsoTimeTest, WritesAndReadsBack) {
    EXPECT_EQ(UtcIsoTime(GetParam().seconds), GetParam().text);
    EXPECT_EQ(ParseUtcIsoTime(GetParam().text), GetParam().seconds);
}

INSTANTIATE_TEST_SUITE_P(Calendar, UtcIsoTimeTest,
                         ::testing::Values(TimeCase{0, "1970-01-01T00:00:00Z"},
                                           TimeCase{-1, "1969-12-31T23:59:59Z"},
                                           TimeCase{951782400, "2000-02-29T00:00:00Z"},
                                           TimeCase{1797480611, "2026-12-17T04:10:11Z"},
                                           TimeCase{4107542399, "2100-02-28T23:59:59Z"}));

TEST(ActivityLineTest, RoundTrips) {
    const ActivitySample sample{1797480611, 1240, 37};
    const std::string line = ActivityLine(sample);
    EXPECT_EQ(line, "2026-12-17T04:10:11Z,1240,37\n");
    const auto back = ParseActivityLine(std::string_view(line).substr(0, line.size() - 1));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->time, sample.time);
    EXPECT_EQ(back->users, sample.users);
    EXPECT_EQ(back->games, sample.games);
}

class DamagedLineTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DamagedLineTest, IsRejected) {
    EXPECT_FALSE(ParseActivityLine(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Forms, DamagedLineTest,
                         ::testing::Values("", "time,users,games",
                                           "2026-12-17T04:10:11Z,1240", // cut short
                                           "2026-12-17T04:10:11Z,12", "2026-12-17T04:10:11Z,,3",
                                           "2026-12-17T04:10:11Z,1240,37,1",
                                           "2026-12-17T04:10:11Z,-1,3", "2026-12-17T04:10:11Z,+1,3",
                                           "2026-12-17T04:10:11Z,01,3",
                                           "2026-12-17T04:10:11Z,99999999999,3",
                                           "2026-12-17 04:10:11Z,1,3", "2026-12-17T04:10:11,1,3,",
                                           "2026-13-01T00:00:00Z,1,3", "2026-02-29T00:00:00Z,1,3",
                                           "2026-12-17T24:00:00Z,1,3", "2026-12-17T04:60:00Z,1,3",
                                           "2026-12-17T04:10:11Z,1,3\r", "\x01\xff garbage \xfe"));

} // namespace
