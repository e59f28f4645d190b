#include "core/Clock.h"

#include <ctime>

namespace kevrola {

const Timestamp& StdClock::Now() {
    const std::time_t now = std::time(nullptr);
    if (static_cast<long long>(now) == second_)
        return stamp_;
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char date[32];
    char time[32];
    std::strftime(date, sizeof date, "%m/%d/%Y", &local);
    std::strftime(time, sizeof time, "%H:%M:%S", &local);
    stamp_ = Timestamp{date, time, static_cast<long long>(now)};
    second_ = static_cast<long long>(now);
    return stamp_;
}

} // namespace kevrola
