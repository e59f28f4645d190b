#pragma once

#include "core/Sessions.h"

#include <QCoreApplication>
#include <QString>

namespace kevrola {

// The words for sessions, the same for `--sessions` and the sessions window,
// in the default locale's date and time (the system's unless set).
class SessionsText {
    Q_DECLARE_TR_FUNCTIONS(kevrola::SessionsText)
public:
    // "17.12.2026 14:05:11".
    static QString Stamp(qint64 time);
    // "17.12.2026 14:05:11": the start.
    static QString Start(const Session& session);
    // "16:15:40" (a date too when another day than the start), "online now",
    // or "end not known, after 16:15:40".
    static QString End(const Session& session);
    // "2 h 10 min", or "at least 2 h 10 min" when the end is not known.
    static QString Duration(const Session& session);
    // "17.12.2026 14:05:11 – 16:15:40, 2 h 10 min".
    static QString Line(const Session& session);
    // "anna: 2 h 10 min in 3 sessions".
    static QString Total(const QString& name, qint64 seconds, qsizetype sessions);
    // "anna: no sessions recorded".
    static QString NoRecord(const QString& name);
    // Why a user may have none, or fewer than they played.
    static QString OnlyWatched();
    // "anna: recorded since 14.12.2026 20:05:11", for a span that starts before.
    static QString RecordedSince(const QString& name, qint64 since);
    // "sessions.csv: damaged lines skipped: 2".
    static QString Damaged(const QString& file, qint64 lines);
    // The record is too large to read whole.
    static QString OlderLeftOut(const QString& file);
};

} // namespace kevrola
