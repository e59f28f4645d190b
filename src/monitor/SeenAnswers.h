#pragma once

#include "core/RosterState.h"
#include "monitor/Presence.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <map>
#include <optional>
#include <string>

namespace kevrola {

// What a monitor knows of a user, as a line that holds no locale: how the
// holder of a folder answers a launch with --seen, and how that launch words
// it for its user.
class SeenAnswers {
    Q_DECLARE_TR_FUNCTIONS(kevrola::SeenAnswers)
public:
    // One line per name, in order: who is on now (in `users`), else the
    // watched users' last run of polls, else nothing known.
    static QList<QByteArray> Answer(const NameTable& users, const Presence& presence,
                                    const QList<QByteArray>& names);
    // The same from the record alone, when no monitor runs.
    static QList<QByteArray>
    FromRecord(const std::map<std::string, Presence::Seen, std::less<>>& record,
               const QList<QByteArray>& names);
    // "anna: online since 17.12.2026 14:05:11 (2 h 10 min)", "anna: last seen
    // 16.12.2026 22:40:03 (online 1 h 5 min)" or "anna: not seen", in the
    // default locale's date and time (the system's unless set); none for a
    // line that is none of these.
    static std::optional<QString> Words(const QString& name, const QByteArray& answer, qint64 now);
};

} // namespace kevrola
