#pragma once

#include "core/ActivityRecord.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <array>
#include <vector>

namespace kevrola {

// What the Activity tab draws, worked out from the samples (in time order)
// without drawing anything, so that the rules can be tested on their own.
class ActivitySeries {
    Q_DECLARE_TR_FUNCTIONS(kevrola::ActivitySeries)

public:
    // One column of the chart: the average counts of the samples in it.
    struct Column {
        bool known = false;
        // The line does not join this column to the one before: nothing was
        // known between them.
        bool gapBefore = false;
        double users = 0;
        double games = 0;
    };

    // The chart's `count` columns over [from, to). Two samples further apart
    // than `maxGap` seconds have a gap between them, never a line: nobody
    // polled there. A column between two closer samples that holds none of
    // its own takes the value on the line between them.
    static std::vector<Column> Columns(const std::vector<ActivitySample>& samples,
                                       std::int64_t from, std::int64_t to, int count,
                                       std::int64_t maxGap);

    // The sample nearest to `time` within [from, to); null where there is none.
    static const ActivitySample* Nearest(const std::vector<ActivitySample>& samples,
                                         std::int64_t time, std::int64_t from, std::int64_t to);

    // The samples of one local hour, Monday 00:00 being hour 0 of the week.
    // Kept as the samples come, so that the week is worked out from one entry
    // per hour rather than one per poll, and the zone is asked once an hour.
    struct Hour {
        std::int64_t start = 0; // in UTC seconds
        int hourOfWeek = 0;
        std::int64_t count = 0;
        double users = 0; // summed
    };
    // Adds samples later than those already added.
    static void AddHours(std::vector<Hour>& hours, const ActivitySample* begin,
                         const ActivitySample* end, const QTimeZone& zone);

    // The 168 hours of a week, with the average users online in each over the
    // hours that start in [from, to).
    struct Week {
        std::array<double, 168> users{};
        std::array<bool, 168> known{};
        int busiest = -1; // the hour with the most on average; -1 with no samples
    };
    static Week HoursOfWeek(const std::vector<Hour>& hours, std::int64_t from, std::int64_t to);

    // "Saturday 20:00–21:00" for an hour of the week, in the locale's words.
    static QString HourText(int hourOfWeek, const QLocale& locale);
    // "busiest: Saturday 20:00–21:00, 1,240 on average".
    static QString BusiestText(const Week& week, const QLocale& locale);
    // "most ever: 1,581 users, 14.12.2026 20:05", the poll with the most, in
    // local time.
    static QString RecordText(const ActivitySample& best, const QLocale& locale);

    // The first sample at or after `time`.
    static std::vector<ActivitySample>::const_iterator
    From(const std::vector<ActivitySample>& samples, std::int64_t time);
};

} // namespace kevrola
