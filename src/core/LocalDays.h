#pragma once

#include <cstdint>
#include <functional>

namespace kevrola {

// Calendar days of a time zone: where each begins, in seconds since the
// epoch. A day is 23 or 25 hours long where daylight saving time begins or
// ends, so a day's end is found from the zone, never by adding 86,400.
class LocalDays {
public:
    virtual ~LocalDays() = default;
    // The first second of the local day that holds `time`.
    virtual std::int64_t DayStart(std::int64_t time) const = 0;
    // The first second of the local day after the one that holds `time`.
    std::int64_t NextDayStart(std::int64_t time) const {
        // No day is shorter than 22 or longer than 26 hours.
        return DayStart(DayStart(time) + 30 * 3600);
    }
};

// The system's zone, as the C library has it (TZ, or the system's setting).
class SystemDays : public LocalDays {
public:
    std::int64_t DayStart(std::int64_t time) const override;
};

// A zone given by its offset from UTC at each moment, in seconds east: a
// fixed zone, or one with rules of its own.
class OffsetDays : public LocalDays {
public:
    using Offset = std::function<std::int64_t(std::int64_t utc)>;
    explicit OffsetDays(Offset offsetAt) : offsetAt_(std::move(offsetAt)) {}
    std::int64_t DayStart(std::int64_t time) const override;

private:
    Offset offsetAt_;
};

} // namespace kevrola
