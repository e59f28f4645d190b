/*
 * Converts between epoch seconds and the fixed 20-character UTC form, and between ActivitySample
 * and its CSV line. The date arithmetic counts in 400-year eras of 146097 days and floors negative
 * values, so times before 1970 convert too. Parsing takes only the exact form the writers produce:
 * fixed positions, digits only, a real calendar date, and counts without a sign or leading zero.
 */
#include "core/ActivityRecord.h"

#include <charconv>
#include <cstdio>

namespace kevrola {

namespace {

// Days since 1970-01-01 and back, by the proleptic Gregorian calendar; gmtime
// is neither thread-safe nor the same on every platform for times before 1970.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so January and February belong to the year before and a leap
    // day falls at its end.
    y -= m <= 2;
    // This division floors for negative years, so year -1 falls in era -1 rather than era 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // This gives the days before the month in a March-based year. For April, m+(-3) is 1, and
    // (153+2)/5 gives 31.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Tracing 1970-01-01 gives y 1969, era 4, yoe 369, doy 306, and doe 135080. Then
    // 4*146097+135080 is 719468, so the result is 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    // The days are floored into eras as in DaysFromCivil, so day -1 lands in era -1.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts from March, so 10 and 11 are January and February.
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

// This reads exactly `count` digits. The caller must already have checked that the text is long
// enough.
bool Digits(std::string_view text, std::size_t at, std::size_t count, unsigned& value) {
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return true;
}

// A count as the writer writes it: decimal digits, no sign, no leading zero.
std::optional<std::int32_t> Count(std::string_view text) {
    // This turns down "" and "07", but "0" passes.
    if (text.empty() || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    std::int32_t value = 0;
    // The whole text must be the number. A stray character, or a value too large for int32, gives
    // none.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

bool IsLeap(std::int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

} // namespace

std::string UtcIsoTime(std::int64_t secondsSinceEpoch) {
    // Division truncates toward zero. At -1 second, days is 0 and rest is -1, which becomes day -1
    // and 86399, so the result is 1969-12-31T23:59:59Z.
    std::int64_t days = secondsSinceEpoch / 86400;
    std::int64_t rest = secondsSinceEpoch % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    std::int64_t y = 0;
    unsigned m = 0;
    unsigned d = 0;
    CivilFromDays(days, y, m, d);
    char text[40];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ",
                  static_cast<long long>(y), m, d, static_cast<long long>(rest / 3600),
                  static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
    return text;
}

std::optional<std::int64_t> ParseUtcIsoTime(std::string_view t) {
    // The form is YYYY-MM-DDTHH:MM:SSZ, with each separator at a fixed place.
    if (t.size() != 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' ||
        t[16] != ':' || t[19] != 'Z')
        return std::nullopt;
    unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!Digits(t, 0, 4, y) || !Digits(t, 5, 2, mo) || !Digits(t, 8, 2, d) ||
        !Digits(t, 11, 2, h) || !Digits(t, 14, 2, mi) || !Digits(t, 17, 2, s))
        return std::nullopt;
    static constexpr unsigned MonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mo < 1 || mo > 12 || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    // February has 29 days in 2000 but 28 in 1900.
    const unsigned last = MonthDays[mo - 1] + (mo == 2 && IsLeap(y) ? 1 : 0);
    if (d < 1 || d > last)
        return std::nullopt;
    return DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

std::string ActivityLine(const ActivitySample& sample) {
    std::string line = UtcIsoTime(sample.time);
    line += ',';
    line += std::to_string(sample.users);
    line += ',';
    line += std::to_string(sample.games);
    line += '\n';
    return line;
}

std::optional<ActivitySample> ParseActivityLine(std::string_view line) {
    // The shortest valid line is 20 characters of time, a comma, and "0,0", which makes 24.
    if (line.size() < 24 || line[20] != ',')
        return std::nullopt;
    const std::optional<std::int64_t> time = ParseUtcIsoTime(line.substr(0, 20));
    const std::string_view counts = line.substr(21);
    // This finds the first comma after the time. The games count takes the rest of the line, so
    // "1,2,3" fails because "2,3" is not all digits.
    const std::size_t comma = counts.find(',');
    if (!time || comma == std::string_view::npos)
        return std::nullopt;
    const std::optional<std::int32_t> users = Count(counts.substr(0, comma));
    const std::optional<std::int32_t> games = Count(counts.substr(comma + 1));
    if (!users || !games)
        return std::nullopt;
    return ActivitySample{*time, *users, *games};
}

} // namespace kevrola
