#pragma once

#include "net/HttpClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>
#include <memory>

namespace kevrola::test {

// Generous: completion is awaited, never timed.
constexpr int WaitMs = 10000;

// Knows "localhost" and nothing else, so that no test asks the machine's resolver.
inline net::Resolver LoopbackResolver() {
    return [](const QString& host, net::ResolveDone done) {
        if (host == QLatin1String("localhost"))
            done({QHostAddress(QHostAddress::LocalHost)}, QString());
        else
            done({}, QStringLiteral("Host not found"));
    };
}

// Returns once the event loop has delivered everything queued before the call (queued signals and
// calls run in the order they were queued). Whatever a finished request or a deleted client still
// had in the queue has then run, so its effects can be checked without waiting for a time that
// proves nothing.
inline void DeliverQueued() {
    const auto delivered = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [delivered] { *delivered = true; }, Qt::QueuedConnection);
    QVERIFY2(QTest::qWaitFor([&] { return *delivered; }, WaitMs), "the event loop is stuck");
}

struct Finished {
    bool ok = false;
    QString error;
};

// Waits for the request's finished() and checks that no second one follows. A second one would
// come from a second end of the same request, queued before the first was delivered. Callers
// check QTest::currentTestFailed() afterwards.
inline void WaitForFinished(QSignalSpy& spy, Finished* finished) {
    QVERIFY2(spy.count() > 0 || spy.wait(WaitMs), "no finished() signal");
    DeliverQueued();
    QCOMPARE(spy.count(), 1);
    finished->ok = spy.at(0).at(0).toBool();
    finished->error = spy.at(0).at(1).toString();
    QCOMPARE(finished->error.isEmpty(), finished->ok);
}

inline QByteArray ContentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), qint64(content.size()));
}

// Whether this process still has the file open (Linux only; false elsewhere).
inline bool IsOpenHere(const QString& path) {
    const QString target = QFileInfo(path).absoluteFilePath();
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& entry : descriptors.entryInfoList(QDir::Files | QDir::System)) {
        if (entry.symLinkTarget() == target)
            return true;
    }
    return false;
}

// A 127.0.0.1 port nobody listens on: bound, noted, released.
inline quint16 ClosedPort() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return 0;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// Bytes that are not text: every byte value, in a run of the given length.
inline QByteArray PatternBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return bytes;
}

} // namespace kevrola::test
