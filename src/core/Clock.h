#pragma once

#include <string>

namespace kevrola {

// The two pieces of a history line's stamp, taken from one reading of the
// clock so a line written at midnight cannot get one day's date and the other
// day's time.
struct Timestamp {
    std::string date;
    std::string time;
    // The second it is of, where the clock says (-1 where not): two stamps of one second from
    // one clock read the same, so a million lines of a poll need not compare their text.
    long long second = -1;
};

// The change log asks for a stamp once per history line; implementations are
// free to format once per clock second.
class Clock {
public:
    virtual ~Clock() = default;
    virtual const Timestamp& Now() = 0;
};

// A clock that always answers the same stamp.
class FixedClock : public Clock {
public:
    explicit FixedClock(Timestamp stamp) : stamp_(std::move(stamp)) {}
    const Timestamp& Now() override { return stamp_; }
    void Set(Timestamp stamp) { stamp_ = std::move(stamp); }

private:
    Timestamp stamp_;
};

// Local time with the C library's formatting: MM/DD/YYYY and HH:MM:SS. Used
// where no locale-aware clock is at hand (tools, benchmarks).
class StdClock : public Clock {
public:
    const Timestamp& Now() override;

private:
    long long second_ = -1;
    Timestamp stamp_;
};

} // namespace kevrola
