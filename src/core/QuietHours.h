#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kevrola {

// A daily span of local time in which the program keeps its messages to
// itself. It starts at its first minute and ends before its last one, so that
// "23:00-07:00" is quiet from 23:00:00 up to 06:59:59 and 07:00 is loud again.
struct QuietHours {
    int fromMinute = 0; // minutes after midnight
    int toMinute = 0;

    bool Contains(int minuteOfDay) const;
    // "HH:MM-HH:MM", as Parse reads it.
    std::string ToString() const;

    // "HH:MM-HH:MM" with hours 00-23 and minutes 00-59; none for anything
    // else, and for a span that starts where it ends, which would be either
    // nothing or the whole day.
    static std::optional<QuietHours> Parse(std::string_view text);
};

} // namespace kevrola
