#include "monitor/QtClock.h"

#include <ctime>
#include <utility>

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

QtClock::QtClock(QLocale locale, TimeSource now, Encoder encode)
    : locale_(std::move(locale)), dateFormat_(DateFormat(locale_)),
      timeFormat_(TimeFormat(locale_)), now_(std::move(now)), encode_(std::move(encode)) {}

qint64 QtClock::WallClockSeconds() {
    // Read once per history line, a million times in a first poll: the C clock's seconds come
    // from the system's coarse time, several times cheaper than a precise reading, and a stamp
    // needs no finer.
    return static_cast<qint64>(std::time(nullptr));
}

std::string QtClock::LocalEightBit(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

Timestamp QtClock::Stamp(const QDateTime& moment) const {
    // Both pieces from the one moment, so a line written at midnight cannot
    // pair one day's date with the other day's time.
    return Timestamp{encode_(locale_.toString(moment.date(), dateFormat_)),
                     encode_(locale_.toString(moment.time(), timeFormat_))};
}

const Timestamp& QtClock::Now() {
    const qint64 second = now_();
    if (!stamped_ || second != second_) {
        stamp_ = Stamp(QDateTime::fromSecsSinceEpoch(second));
        stamp_.second = second;
        second_ = second;
        stamped_ = true;
    }
    return stamp_;
}

} // namespace kevrola
