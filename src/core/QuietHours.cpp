/*
 * Reads, writes and tests a daily quiet span kept as two minute-of-day numbers; parsing accepts
 * only the exact "HH:MM-HH:MM" shape.
 */
#include "core/QuietHours.h"

#include <cstdio>

namespace kevrola {

namespace {

std::optional<int> ParseTime(std::string_view text) {
    if (text.size() != 5 || text[2] != ':')
        return std::nullopt;
    for (std::size_t i : {0u, 1u, 3u, 4u})
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    // "23:45" gives 23 and 45, so 1425 minutes after midnight.
    const int hours = (text[0] - '0') * 10 + (text[1] - '0');
    const int minutes = (text[3] - '0') * 10 + (text[4] - '0');
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    return hours * 60 + minutes;
}

} // namespace

bool QuietHours::Contains(int minuteOfDay) const {
    // With 23:00-07:00, fromMinute 1380 is not below toMinute 420, so the span wraps: minute 60
    // (01:00) is quiet and minute 420 is not.
    if (fromMinute < toMinute)
        return minuteOfDay >= fromMinute && minuteOfDay < toMinute;
    // Across midnight.
    return minuteOfDay >= fromMinute || minuteOfDay < toMinute;
}

std::string QuietHours::ToString() const {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d-%02d:%02d", fromMinute / 60, fromMinute % 60,
                  toMinute / 60, toMinute % 60);
    return text;
}

std::optional<QuietHours> QuietHours::Parse(std::string_view text) {
    if (text.size() != 11 || text[5] != '-')
        return std::nullopt;
    const std::optional<int> from = ParseTime(text.substr(0, 5));
    const std::optional<int> to = ParseTime(text.substr(6));
    // Equal ends are refused, so Contains never sees fromMinute equal to toMinute from a parsed
    // span.
    if (!from || !to || *from == *to)
        return std::nullopt;
    return QuietHours{*from, *to};
}

} // namespace kevrola
