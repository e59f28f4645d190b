#include "monitor/QtClock.h"

namespace kevrola {

namespace {

// Rewrites the unquoted runs of `letter` in a Qt date/time format; quoted
// text is the locale's literal text and stays as it is.
template <typename Fn> QString MapRuns(const QString& format, QChar letter, Fn&& fn) {
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {
            quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
        if (!quoted && c == letter) {
            qsizetype j = i;
            while (j < format.size() && format[j] == letter)
                ++j;
            out += fn(j - i);
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace

QString QtClock::DateFormat(const QLocale& locale) {
    return MapRuns(locale.dateFormat(QLocale::ShortFormat), u'y',
                   [](qsizetype) { return QStringLiteral("yyyy"); });
}

QString QtClock::TimeFormat(const QLocale& locale) {
    return MapRuns(locale.timeFormat(QLocale::LongFormat), u't',
                   [](qsizetype) { return QString(); })
        .trimmed();
}

QtClock::QtClock(QLocale locale)
    : locale_(std::move(locale)), dateFormat_(DateFormat(locale_)),
      timeFormat_(TimeFormat(locale_)) {}

Timestamp QtClock::Stamp(const QDateTime& moment) const {
    // Both pieces from the one moment, so a line written at midnight cannot
    // pair one day's date with the other day's time.
    return Timestamp{locale_.toString(moment.date(), dateFormat_).toStdString(),
                     locale_.toString(moment.time(), timeFormat_).toStdString()};
}

const Timestamp& QtClock::Now() {
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 second = now.toSecsSinceEpoch();
    if (second != second_) {
        stamp_ = Stamp(now);
        second_ = second;
    }
    return stamp_;
}

} // namespace kevrola
