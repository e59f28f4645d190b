#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace kevrola::test {

// A file's bytes, or none when it cannot be read: a test compares what is there.
inline QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace kevrola::test
