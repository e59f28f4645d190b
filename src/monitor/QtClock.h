#pragma once

#include "core/Clock.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace kevrola {

// The system locale's short date with a four-digit year and its long time
// without a time-zone name: 12/15/2026 and 6:41:25 PM for en_US, 15.12.2026 and
// 18:41:25 for ru_RU. Formats once per clock second.
class QtClock : public Clock {
public:
    explicit QtClock(QLocale locale = QLocale::system());
    const Timestamp& Now() override;

    // The stamp of one moment; Now() is Stamp(current time).
    Timestamp Stamp(const QDateTime& moment) const;

    // The locale's formats, adjusted as above.
    static QString DateFormat(const QLocale& locale);
    static QString TimeFormat(const QLocale& locale);

private:
    QLocale locale_;
    QString dateFormat_;
    QString timeFormat_;
    qint64 second_ = -1;
    Timestamp stamp_;
};

} // namespace kevrola
