#pragma once

#include <QByteArray>
#include <QList>

namespace kevrola::test {

// A status file with these games and users, CR LF line ends.
inline QByteArray Roster(const QList<QByteArray>& games, const QList<QByteArray>& users) {
    QByteArray file = "demo status\r\n[GAMES]\r\n";
    for (const QByteArray& g : games)
        file += "1,2," + g + "\r\n";
    file += "[USERS]\r\n";
    for (const QByteArray& u : users)
        file += "7," + u + "\r\n";
    return file;
}

} // namespace kevrola::test
