/*
 * Works out what the Activity tab draws from samples kept in time order: chart columns averaged or
 * interpolated over a range, the sample nearest a time, tallies per local hour, the week's hourly
 * averages with its busiest hour, and the texts that name them. Every sample lookup
 * binary-searches through From, so the samples must be sorted by time. AddHours grows the Hour
 * list as samples arrive, and HoursOfWeek then sums those hourly entries over a range rather than
 * every poll.
 */
#include "gui/activity/ActivitySeries.h"

#include "monitor/QtClock.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>

namespace kevrola {

std::vector<ActivitySample>::const_iterator
ActivitySeries::From(const std::vector<ActivitySample>& samples, std::int64_t time) {
    // Binary search on sorted samples; returns end() when every sample is earlier than `time`.
    return std::lower_bound(
        samples.begin(), samples.end(), time,
        [](const ActivitySample& sample, std::int64_t t) { return sample.time < t; });
}

std::vector<ActivitySeries::Column>
ActivitySeries::Columns(const std::vector<ActivitySample>& samples, std::int64_t from,
                        std::int64_t to, int count, std::int64_t maxGap) {
    // Sized to `count` even for an empty range, so the caller always gets that many columns, all
    // unknown; a negative count gives none.
    std::vector<Column> columns(std::size_t(std::max(count, 0)));
    if (count <= 0 || to <= from)
        return columns;
    const double span = double(to - from);
    auto it = From(samples, from);
    for (int c = 0; c < count; ++c) {
        // Columns split the span in doubles: from=0, to=100, count=3 gives [0,33), [33,66),
        // [66,100); the last ends at `to` itself so rounding drops no second.
        const std::int64_t start = from + std::int64_t(span * c / count);
        const std::int64_t end = c + 1 == count ? to : from + std::int64_t(span * (c + 1) / count);
        Column& column = columns[std::size_t(c)];
        // `it` carries on from the column before, so `before` is the last sample left of this
        // column, possibly one earlier than `from`.
        const ActivitySample* before = it == samples.begin() ? nullptr : &*(it - 1);
        double users = 0;
        double games = 0;
        std::int64_t n = 0;
        const ActivitySample* first = nullptr;
        for (; it != samples.end() && it->time < end; ++it) {
            if (!first)
                first = &*it;
            users += it->users;
            games += it->games;
            ++n;
        }
        if (n > 0) {
            column.known = true;
            column.users = users / double(n);
            column.games = games / double(n);
            // The gap is measured from the previous sample to this column's first one.
            column.gapBefore = before && first->time - before->time > maxGap;
            continue;
        }
        const ActivitySample* after = it == samples.end() ? nullptr : &*it;
        // Interpolates at the column's midpoint: before at 0 with 10 users, after at 100 with 20,
        // midpoint 25 gives f=0.25 and 12.5 users.
        if (before && after && after->time - before->time <= maxGap) {
            const double at = double(start + end) / 2;
            const double f = double(at - double(before->time)) / double(after->time - before->time);
            column.known = true;
            column.users = before->users + (after->users - before->users) * f;
            column.games = before->games + (after->games - before->games) * f;
        }
    }
    // A column after an unknown one starts a new piece of line in any case.
    for (std::size_t c = 1; c < columns.size(); ++c)
        if (!columns[c - 1].known)
            columns[c].gapBefore = true;
    return columns;
}

const ActivitySample* ActivitySeries::Nearest(const std::vector<ActivitySample>& samples,
                                              std::int64_t time, std::int64_t from,
                                              std::int64_t to) {
    const auto lo = From(samples, from);
    const auto hi = From(samples, to);
    // No sample in [from, to) at all.
    if (lo == hi)
        return nullptr;
    auto it = std::lower_bound(
        lo, hi, time, [](const ActivitySample& sample, std::int64_t t) { return sample.time < t; });
    // `time` lies after every sample in range, so the last one is nearest.
    if (it == hi)
        return &*(it - 1);
    // Ties go to the earlier sample: samples at 10 and 20, time 15, returns the one at 10.
    if (it != lo && time - (it - 1)->time <= it->time - time)
        return &*(it - 1);
    return &*it;
}

void ActivitySeries::AddHours(std::vector<Hour>& hours, const ActivitySample* begin,
                              const ActivitySample* end, const QTimeZone& zone) {
    for (const ActivitySample* it = begin; it != end; ++it) {
        // An offset holds for the whole of a local hour.
        if (hours.empty() || it->time < hours.back().start ||
            it->time >= hours.back().start + 3600) {
            const std::int64_t offset =
                zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(it->time, QTimeZone::utc()));
            const std::int64_t local = it->time + offset;
            // Floor division, so times before 1970 round down: local -1 gives hour -1, not 0.
            const std::int64_t localHour = local >= 0 ? local / 3600 : (local - 3599) / 3600;
            const std::int64_t day = localHour >= 0 ? localHour / 24 : (localHour - 23) / 24;
            // 1970-01-01 was a Thursday, day 3 of a week that starts on Monday.
            const int weekday = int(((day + 3) % 7 + 7) % 7);
            // `start` is the local hour's beginning in UTC; hourOfWeek is weekday*24 plus the hour
            // of the day.
            hours.push_back({localHour * 3600 - offset, weekday * 24 + int(localHour - day * 24)});
        }
        hours.back().count += 1;
        hours.back().users += it->users;
    }
}

ActivitySeries::Week ActivitySeries::HoursOfWeek(const std::vector<Hour>& hours, std::int64_t from,
                                                 std::int64_t to) {
    Week week;
    // 168 = 7 days × 24 hours.
    std::array<double, 168> sums{};
    std::array<std::int64_t, 168> counts{};
    auto it = std::lower_bound(hours.begin(), hours.end(), from,
                               [](const Hour& hour, std::int64_t t) { return hour.start < t; });
    // Takes the Hour entries whose start lies in [from, to).
    for (; it != hours.end() && it->start < to; ++it) {
        sums[std::size_t(it->hourOfWeek)] += it->users;
        counts[std::size_t(it->hourOfWeek)] += it->count;
    }
    // Starting below zero lets a known hour with 0 users still be the busiest; the strict > keeps
    // the earliest of equal hours.
    double best = -1;
    for (std::size_t i = 0; i < 168; ++i) {
        if (counts[i] == 0)
            continue;
        week.known[i] = true;
        week.users[i] = sums[i] / double(counts[i]);
        if (week.users[i] > best) {
            best = week.users[i];
            week.busiest = int(i);
        }
    }
    return week;
}

QString ActivitySeries::HourText(int hourOfWeek, const QLocale& locale) {
    // dayName counts Monday as 1, hence +1; (hour + 1) % 24 makes 23:00 end at 00:00.
    const int hour = hourOfWeek % 24;
    return tr("%1 %2–%3")
        .arg(locale.dayName(hourOfWeek / 24 + 1, QLocale::LongFormat),
             locale.toString(QTime(hour, 0), QLocale::ShortFormat),
             locale.toString(QTime((hour + 1) % 24, 0), QLocale::ShortFormat));
}

QString ActivitySeries::BusiestText(const Week& week, const QLocale& locale) {
    // busiest stays -1 only when no hour in the range had a sample.
    if (week.busiest < 0)
        return tr("no polls in this range");
    return tr("busiest: %1, %2 on average")
        .arg(HourText(week.busiest, locale),
             locale.toString(qRound64(week.users[std::size_t(week.busiest)])));
}

QString ActivitySeries::RecordText(const ActivitySample& best, const QLocale& locale) {
    // Shown in the system's local time.
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(best.time).toLocalTime();
    // The minute is enough; some locales' short format has seconds.
    QString time = locale.timeFormat(QLocale::ShortFormat);
    // Drops a seconds field with its separator: "HH:mm:ss" becomes "HH:mm".
    time.remove(QRegularExpression(QStringLiteral("[:.]ss?")));
    const QString when = locale.toString(moment.date(), QtClock::DateFormat(locale)) + u' ' +
                         locale.toString(moment.time(), time);
    // The singular has a text of its own.
    if (best.users == 1)
        return tr("most ever: 1 user, %1").arg(when);
    return tr("most ever: %1 users, %2").arg(locale.toString(best.users), when);
}

} // namespace kevrola
