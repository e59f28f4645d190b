#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kevrola {

// One completed poll as "activity.csv" holds it: when, in seconds since the
// epoch (UTC), and the two counts. Sixteen bytes, so that a year of polls once
// a minute fits in a few megabytes of memory.
struct ActivitySample {
    std::int64_t time = 0;
    std::int32_t users = 0;
    std::int32_t games = 0;
};

// The first line of the file, its break included.
inline constexpr std::string_view ActivityHeader = "time,users,games\n";

// "2026-12-17T04:10:11Z": the same in every locale and time zone, so that a
// program can read it back.
std::string UtcIsoTime(std::int64_t secondsSinceEpoch);
// The reverse of UtcIsoTime, for exactly that form; none for anything else.
std::optional<std::int64_t> ParseUtcIsoTime(std::string_view text);

// "2026-12-17T04:10:11Z,1240,37\n".
std::string ActivityLine(const ActivitySample& sample);
// A line without its break; none when it is not exactly the form above.
std::optional<ActivitySample> ParseActivityLine(std::string_view line);

} // namespace kevrola
