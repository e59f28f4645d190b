#pragma once

#include "core/Clock.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <functional>
#include <string>

namespace kevrola {

// The system locale's short date with a four-digit year and its long time
// without a time-zone name: 12/15/2026 and 6:41:25 PM for en_US, 15.12.2026 and
// 18:41:25 for ru_RU.
//
// The wall clock is read once per line without a system call; the reading is
// turned into local date and time only when its second differs from the last
// one. That conversion asks the C library for the zone anew, so a change of
// time zone or daylight saving shows within a second.
class QtClock : public Clock {
public:
    // Seconds since the epoch.
    using TimeSource = std::function<qint64()>;
    // The locale's text as the bytes of a history line.
    using Encoder = std::function<std::string(const QString&)>;

    explicit QtClock(QLocale locale = QLocale::system(), TimeSource now = WallClockSeconds,
                     Encoder encode = LocalEightBit);
    const Timestamp& Now() override;

    // The stamp of one moment, both pieces from it.
    Timestamp Stamp(const QDateTime& moment) const;

    // The locale's formats, adjusted as above.
    static QString DateFormat(const QLocale& locale);
    static QString TimeFormat(const QLocale& locale);

    // The system clock, through the vDSO where there is one.
    static qint64 WallClockSeconds();
    // The encoding of the names in the status file, so that a history line is
    // in one encoding from its date to its name.
    static std::string LocalEightBit(const QString& text);

private:
    QLocale locale_;
    QString dateFormat_;
    QString timeFormat_;
    TimeSource now_;
    Encoder encode_;
    qint64 second_ = 0;
    bool stamped_ = false;
    Timestamp stamp_;
};

} // namespace kevrola
