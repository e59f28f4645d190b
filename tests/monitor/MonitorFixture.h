#pragma once

#include "monitor/Monitor.h"
#include "support/StatusFiles.h"
#include "support/TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace kevrola::test {

inline QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A monitor with millisecond periods in a fresh data folder, talking to a
// scripted server on 127.0.0.1, stamping lines with a fixed clock. Its disk may
// be a small one of the test's: no free-space floor unless a test sets one.
struct MonitorRig {
    explicit MonitorRig(int periodicMs = 200, int initialMs = 20, int timeoutMs = 2000,
                        qint64 maxStatusBytes = DefaultMaxStatusBytes) {
        server.Listen();
        config.statusUrl = server.Address(QStringLiteral("/status/server.dat"));
        config.folder = kevrola::DataFolder(dir.path());
        config.periodicInterval = std::chrono::milliseconds(periodicMs);
        config.initialInterval = std::chrono::milliseconds(initialMs);
        config.requestTimeout = std::chrono::milliseconds(timeoutMs);
        config.maxStatusBytes = maxStatusBytes;
        config.logMinFreeBytes = 0;
        monitor = std::make_unique<Monitor>(config);
        monitor->SetClock(std::make_unique<FixedClock>(Timestamp{"D", "T"}));
    }

    // A new monitor with the configuration changed; before Start().
    void Reconfigure(const std::function<void(MonitorConfig&)>& change) {
        change(config);
        monitor = std::make_unique<Monitor>(config);
        monitor->SetClock(std::make_unique<FixedClock>(Timestamp{"D", "T"}));
    }

    QString File(const char* name) const { return QDir(dir.path()).filePath(QLatin1String(name)); }
    QByteArray Log() const { return ReadFile(File("log.txt")); }
    void Write(const char* name, const QByteArray& bytes) const {
        QFile f(File(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    QTemporaryDir dir;
    TestHttpServer server;
    MonitorConfig config;
    std::unique_ptr<Monitor> monitor;
};

// A rig that counts failed and periodic polls; Run() serves `roster`, starts
// the monitor and waits for its initial poll.
struct PollingRig : MonitorRig {
    PollingRig(int periodicMs, int initialMs) : MonitorRig(periodicMs, initialMs) {}

    bool Run(const QByteArray& roster) {
        server.SetStatusBody(roster);
        QSignalSpy initial(monitor.get(), &Monitor::initialPollCompleted);
        monitor->Start();
        return initial.wait(5000);
    }

    QSignalSpy failed{monitor.get(), &Monitor::pollFailed};
    QSignalSpy periodic{monitor.get(), &Monitor::periodicPollCompleted};
};

} // namespace kevrola::test
