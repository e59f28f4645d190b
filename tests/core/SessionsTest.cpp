#include "core/Sessions.h"

#include "core/ActivityRecord.h"
#include "core/LocalDays.h"
#include "core/SessionRecord.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using kevrola::LastDays;
using kevrola::OffsetDays;
using kevrola::OpenEnd;
using kevrola::ParseSessionLine;
using kevrola::ParseUtcIsoTime;
using kevrola::Playtime;
using kevrola::Session;
using kevrola::SessionBuilder;
using kevrola::SessionEvent;
using kevrola::SessionLine;
using kevrola::SessionMark;
using kevrola::SessionRecordParser;
using kevrola::SessionsHeader;
using kevrola::UtcIsoTime;
using kevrola::Within;

namespace {

std::int64_t At(const char* iso) {
    const auto t = ParseUtcIsoTime(iso);
    EXPECT_TRUE(t) << iso;
    return t.value_or(0);
}

// "17T10:00-17T12:10 left": day of the month and UTC time of both ends.
std::string Shape(const std::vector<Session>& sessions) {
    std::string shape;
    for (const Session& s : sessions) {
        if (!shape.empty())
            shape += "; ";
        shape += UtcIsoTime(s.start).substr(8, 8) + '-' + UtcIsoTime(s.end).substr(8, 8);
        shape += s.how == Session::End::Left     ? " left"
                 : s.how == Session::End::Online ? " online"
                                                 : " not known";
    }
    return shape;
}

struct Read {
    SessionBuilder builder;
    std::int64_t damaged = 0;
    std::optional<std::int64_t> recordBegan;
};

// The record as the reader takes it in: fed in slices of `step` bytes, only
// the lines of `name` built into sessions.
Read ReadRecord(const std::string& text, const std::string& name, std::size_t step) {
    Read read;
    SessionRecordParser parser([&](const SessionEvent& event, std::string_view who) {
        if (who == name)
            read.builder.Add(event);
    });
    for (std::size_t at = 0; at < text.size(); at += step)
        parser.Feed(text.data() + at, std::min(step, text.size() - at));
    parser.Finish();
    read.damaged = parser.Skipped();
    read.recordBegan = parser.FirstTime();
    return read;
}

struct RuleCase {
    const char* what;
    std::string record;
    OpenEnd open;
    const char* from; // the span asked for
    const char* to;
    const char* sessions;
    std::int64_t total;   // seconds within the span
    std::int64_t longest; // seconds
    std::int64_t skipped; // damaged lines of the record and lines that fit no session
    bool recordedLater;   // the user's record begins after the span does
};

std::string Lines(std::initializer_list<std::string> lines) {
    std::string text(SessionsHeader);
    for (const std::string& l : lines)
        text += l;
    return text;
}

std::string Ev(const char* iso, SessionMark mark, const char* name = "anna") {
    return SessionLine(At(iso), mark, name);
}

std::string CrLf(std::string line) {
    line.insert(line.size() - 1, "\r");
    return line;
}

constexpr auto J = SessionMark::Joined;
constexpr auto L = SessionMark::Left;
constexpr auto U = SessionMark::Unknown;

void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.what;
}

class SessionRulesTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(SessionRulesTest, BuildsTheSessions) {
    const RuleCase& c = GetParam();
    // A slice can end anywhere in a line.
    for (const std::size_t step : {c.record.size() + 1, std::size_t(1), std::size_t(7)}) {
        Read read = ReadRecord(c.record, "anna", step);
        const std::vector<Session> all = read.builder.Finish(c.open);
        const auto span = Within(all, At(c.from), At(c.to));
        EXPECT_EQ(Shape(span.sessions), c.sessions) << "in slices of " << step;
        EXPECT_EQ(span.total, c.total);
        EXPECT_EQ(span.longest, c.longest);
        EXPECT_EQ(read.damaged + read.builder.Skipped(), c.skipped);
        EXPECT_EQ(read.builder.FirstTime() && *read.builder.FirstTime() > At(c.from),
                  c.recordedLater);
    }
}

OpenEnd Online(const char* now) {
    return OpenEnd{true, At(now), std::nullopt};
}
OpenEnd Offline(const char* lastSeen = nullptr) {
    OpenEnd open;
    if (lastSeen)
        open.lastSeen = At(lastSeen);
    return open;
}

const char* const Day = "2026-12-17T00:00:00Z";
const char* const NextDay = "2026-12-18T00:00:00Z";

INSTANTIATE_TEST_SUITE_P(
    Record, SessionRulesTest,
    ::testing::Values(
        RuleCase{"a plain session",
                 Lines({Ev("2026-12-17T10:00:00Z", J), Ev("2026-12-17T12:10:00Z", L)}), Offline(),
                 Day, NextDay, "17T10:00-17T12:10 left", 7800, 7800, 0, true},
        RuleCase{"online now, the monitor says", Lines({Ev("2026-12-17T10:00:00Z", J)}),
                 Online("2026-12-17T11:05:00Z"), Day, NextDay, "17T10:00-17T11:05 online", 3900,
                 3900, 0, true},
        RuleCase{"cut by a run that stopped",
                 Lines({Ev("2026-12-17T10:00:00Z", J), Ev("2026-12-17T10:40:00Z", U)}), Offline(),
                 Day, NextDay, "17T10:00-17T10:40 not known", 2400, 2400, 0, true},
        RuleCase{"cut by a server out of reach, back on at the next poll",
                 Lines({Ev("2026-12-17T10:00:00Z", J), Ev("2026-12-17T10:30:00Z", U),
                        Ev("2026-12-17T10:45:00Z", J), Ev("2026-12-17T11:00:00Z", L)}),
                 Offline(), Day, NextDay, "17T10:00-17T10:30 not known; 17T10:45-17T11:00 left",
                 2700, 1800, 0, true},
        RuleCase{"a line missing between two arrivals",
                 Lines({Ev("2026-12-17T10:00:00Z", J), Ev("2026-12-17T14:00:00Z", J),
                        Ev("2026-12-17T15:00:00Z", L)}),
                 Offline(), Day, NextDay, "17T10:00-17T10:00 not known; 17T14:00-17T15:00 left",
                 3600, 3600, 0, true},
        RuleCase{"the last line missing, lastseen.txt knows the last poll",
                 Lines({Ev("2026-12-17T10:00:00Z", J)}), Offline("2026-12-17T10:20:00Z"), Day,
                 NextDay, "17T10:00-17T10:20 not known", 1200, 1200, 0, true},
        RuleCase{"the last line missing, lastseen.txt of an older session",
                 Lines({Ev("2026-12-17T10:00:00Z", J)}), Offline("2026-12-16T22:00:00Z"), Day,
                 NextDay, "17T10:00-17T10:00 not known", 0, 0, 0, true},
        RuleCase{"an arrival's line missing: the departure fits no session",
                 Lines({Ev("2026-12-17T10:00:00Z", L), Ev("2026-12-17T11:00:00Z", J),
                        Ev("2026-12-17T11:30:00Z", L)}),
                 Offline(), Day, NextDay, "17T11:00-17T11:30 left", 1800, 1800, 1, true},
        RuleCase{"a span that starts inside a session",
                 Lines({Ev("2026-12-16T23:00:00Z", J), Ev("2026-12-17T01:30:00Z", L),
                        Ev("2026-12-17T02:00:00Z", J), Ev("2026-12-17T02:10:00Z", L)}),
                 Offline(), Day, NextDay, "16T23:00-17T01:30 left; 17T02:00-17T02:10 left",
                 5400 + 600, 9000, 0, false},
        RuleCase{"sessions before and after the span are not in it",
                 Lines({Ev("2026-12-16T10:00:00Z", J), Ev("2026-12-17T00:00:00Z", L),
                        Ev("2026-12-17T05:00:00Z", J), Ev("2026-12-17T06:00:00Z", L),
                        Ev("2026-12-18T00:00:00Z", J), Ev("2026-12-18T01:00:00Z", L)}),
                 Offline(), Day, NextDay, "17T05:00-17T06:00 left", 3600, 3600, 0, false},
        RuleCase{"a user added to watch.txt later: the record of others began before",
                 Lines({Ev("2026-12-01T08:00:00Z", J, "bob"), Ev("2026-12-01T09:00:00Z", L, "bob"),
                        Ev("2026-12-17T20:00:00Z", J), Ev("2026-12-17T21:00:00Z", L)}),
                 Offline(), "2026-12-10T00:00:00Z", NextDay, "17T20:00-17T21:00 left", 3600, 3600,
                 0, true},
        RuleCase{"others' lines in between change nothing",
                 Lines({Ev("2026-12-17T10:00:00Z", J), Ev("2026-12-17T10:00:00Z", J, "bob"),
                        Ev("2026-12-17T10:05:00Z", L, "bob"), Ev("2026-12-17T11:00:00Z", L)}),
                 Offline(), Day, NextDay, "17T10:00-17T11:00 left", 3600, 3600, 0, true},
        RuleCase{"damaged and cut lines are skipped and counted",
                 Lines({Ev("2026-12-17T10:00:00Z", J), "2026-12-17T10:1\n",
                        "2026-12-17T10:20:00Z,joined,\"anna\n", "garbage \x01\xff\n",
                        "2026-12-17T10:30:00Z,slept,\"anna\"\n",
                        "2026-12-17T10:35:00Z,left,\"an\"na\"\n", std::string(1 << 16, 'x') + "\n",
                        Ev("2026-12-17T11:00:00Z", L), "2026-12-17T12:00:00Z,joi"}),
                 Offline(), Day, NextDay, "17T10:00-17T11:00 left", 3600, 3600, 7, true},
        RuleCase{"a clock set back: the earlier line is left out",
                 Lines({Ev("2026-12-17T10:00:00Z", J), Ev("2026-12-17T09:00:00Z", L),
                        Ev("2026-12-17T10:30:00Z", L)}),
                 Offline(), Day, NextDay, "17T10:00-17T10:30 left", 1800, 1800, 1, true},
        RuleCase{"CR LF line ends, no header",
                 CrLf(Ev("2026-12-17T10:00:00Z", J)) + CrLf(Ev("2026-12-17T10:10:00Z", L)),
                 Offline(), Day, NextDay, "17T10:00-17T10:10 left", 600, 600, 0, true},
        RuleCase{"no record of the user", Lines({Ev("2026-12-17T10:00:00Z", J, "bob")}), Offline(),
                 Day, NextDay, "", 0, 0, 0, false}));

TEST(SessionLineTest, QuotesWhatANameMayHold) {
    const std::string name = "a \"b\", c\x01\xd0\x90";
    const std::string line = SessionLine(At("2026-12-17T04:10:11Z"), SessionMark::Unknown, name);
    EXPECT_EQ(line, "2026-12-17T04:10:11Z,unknown,\"a \"\"b\"\", c\x01\xd0\x90\"\n");
    SessionEvent event;
    std::string back;
    ASSERT_TRUE(ParseSessionLine(std::string_view(line).substr(0, line.size() - 1), event, back));
    EXPECT_EQ(back, name);
    EXPECT_EQ(event.mark, SessionMark::Unknown);
    EXPECT_EQ(event.time, At("2026-12-17T04:10:11Z"));
    // A name written by hand without quotes reads too, when it holds none.
    ASSERT_TRUE(ParseSessionLine("2026-12-17T04:10:11Z,left,anna", event, back));
    EXPECT_EQ(back, "anna");
    EXPECT_FALSE(ParseSessionLine("2026-12-17T04:10:11Z,left,", event, back));
    EXPECT_FALSE(ParseSessionLine("2026-12-17T04:10:11Z,left,\"\"", event, back));
    EXPECT_FALSE(ParseSessionLine("2026-12-17T04:10:11Z,left,a\"b", event, back));
}

TEST(SessionRecordParserTest, ReadsTheTailOfALargeFileFromItsFirstWholeLine) {
    const std::string record =
        Lines({Ev("2026-12-17T10:00:00Z", J), Ev("2026-12-17T11:00:00Z", L)});
    // Begun in the middle of the first event's line, as a reader of a file's
    // last megabytes does.
    int events = 0;
    SessionRecordParser parser([&](const SessionEvent&, std::string_view) { ++events; });
    parser.StartMidLine();
    const std::string tail = record.substr(SessionsHeader.size() + 5);
    parser.Feed(tail.data(), tail.size());
    parser.Finish();
    EXPECT_EQ(events, 1);
    EXPECT_EQ(parser.Skipped(), 0);
}

// Central Europe: one hour east of UTC, two in summer; summer time begins on
// 2026-03-29 at 01:00 UTC and ends on 2026-10-25 at 01:00 UTC.
std::int64_t CentralEurope(std::int64_t utc) {
    const bool summer = utc >= At("2026-03-29T01:00:00Z") && utc < At("2026-10-25T01:00:00Z");
    return summer ? 7200 : 3600;
}

struct DayCase {
    const char* what;
    std::vector<std::pair<const char*, const char*>> sessions; // UTC
    const char* now;
    std::vector<std::int64_t> bounds; // the days' starts, as hours after the first
    std::vector<std::int64_t> played; // minutes, oldest day first
};

void PrintTo(const DayCase& c, std::ostream* os) {
    *os << c.what;
}

class PlaytimeTest : public ::testing::TestWithParam<DayCase> {};

TEST_P(PlaytimeTest, SplitsAtLocalMidnight) {
    const DayCase& c = GetParam();
    const OffsetDays zone(CentralEurope);
    std::vector<Session> sessions;
    for (const auto& [start, end] : c.sessions)
        sessions.push_back({At(start), At(end), Session::End::Left});
    const std::vector<std::int64_t> bounds = LastDays(zone, At(c.now), int(c.played.size()));
    ASSERT_EQ(bounds.size(), c.played.size() + 1);
    std::vector<std::int64_t> hours;
    for (const std::int64_t b : bounds)
        hours.push_back((b - bounds.front()) / 3600);
    EXPECT_EQ(hours, c.bounds);
    std::vector<std::int64_t> minutes;
    for (const std::int64_t s : Playtime(sessions, bounds))
        minutes.push_back(s / 60);
    EXPECT_EQ(minutes, c.played);
}

INSTANTIATE_TEST_SUITE_P(
    Zones, PlaytimeTest,
    ::testing::Values(
        // 22:30 to 01:30 local time in winter.
        DayCase{"across midnight",
                {{"2026-12-16T21:30:00Z", "2026-12-17T00:30:00Z"}},
                "2026-12-17T12:00:00Z",
                {0, 24, 48},
                {90, 90}},
        // The night summer time begins has 23 hours: 01:30 to 03:30 local is one hour.
        DayCase{"summer time begins",
                {{"2026-03-29T00:30:00Z", "2026-03-29T01:30:00Z"},
                 {"2026-03-28T22:00:00Z", "2026-03-28T23:30:00Z"}},
                "2026-03-29T12:00:00Z",
                {0, 24, 47},
                {60, 90}},
        // And the night it ends has 25: 02:30 summer to 02:30 winter is an hour.
        DayCase{"summer time ends",
                {{"2026-10-25T00:30:00Z", "2026-10-25T01:30:00Z"}},
                "2026-10-25T20:00:00Z",
                {0, 24, 49},
                {0, 60}},
        DayCase{"a session longer than a day",
                {{"2026-12-14T22:00:00Z", "2026-12-16T02:00:00Z"}},
                "2026-12-16T12:00:00Z",
                {0, 24, 48, 72},
                {60, 1440, 180}}));

// The system's own zone, as the C library reads TZ.
TEST(SystemDaysTest, FollowsTheZonesRules) {
#if defined(_WIN32)
    GTEST_SKIP() << "Wine follows a changed TZ's offset but not its daylight-saving rule";
#else
    const char* was = std::getenv("TZ");
    const std::string saved = was ? was : "";
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();
    const kevrola::SystemDays zone;
    const OffsetDays rules(CentralEurope);
    for (const char* t : {"2026-03-29T12:00:00Z", "2026-03-28T23:30:00Z", "2026-10-25T20:00:00Z",
                          "2026-12-16T23:30:00Z", "2026-07-01T21:59:59Z"}) {
        EXPECT_EQ(zone.DayStart(At(t)), rules.DayStart(At(t))) << t;
        EXPECT_EQ(zone.NextDayStart(At(t)), rules.NextDayStart(At(t))) << t;
    }
    if (was)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
#endif
}

} // namespace
