#include "core/LocalDays.h"

#include <ctime>

namespace kevrola {

namespace {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

std::int64_t SystemDays::DayStart(std::int64_t time) const {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
#if defined(_WIN32)
    if (localtime_s(&local, &t) != 0)
        return FloorDiv(time, 86400) * 86400;
#else
    if (!localtime_r(&t, &local))
        return FloorDiv(time, 86400) * 86400;
#endif
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    // Whether midnight had daylight saving time is the library's to find out;
    // where midnight does not exist, it gives the first hour that does.
    local.tm_isdst = -1;
    const std::time_t midnight = std::mktime(&local);
    if (midnight == static_cast<std::time_t>(-1) || static_cast<std::int64_t>(midnight) > time)
        return FloorDiv(time, 86400) * 86400;
    return static_cast<std::int64_t>(midnight);
}

std::int64_t OffsetDays::DayStart(std::int64_t time) const {
    const std::int64_t offset = offsetAt_(time);
    const std::int64_t midnight = FloorDiv(time + offset, 86400) * 86400;
    std::int64_t start = midnight - offset;
    // Midnight may lie on the other side of a change of offset.
    const std::int64_t there = offsetAt_(start);
    if (there != offset) {
        const std::int64_t again = midnight - there;
        if (again <= time && again + offsetAt_(again) >= midnight)
            start = again;
        else if (start > time)
            start = time;
    }
    return start;
}

} // namespace kevrola
