#pragma once

#include "gui/statistics/Unit2.h"
#include "gui/tray/Unit1.h"
#include "support/StatusFiles.h"
#include "support/TestHttpServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

namespace kevrola::test {

// Runs the event loop until `done` holds or `ms` have passed. Unlike
// QTest::qWaitFor it never sleeps between turns, so work spread over thousands
// of turns goes at the program's own pace.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 10000) {
    if (done())
        return true;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > ms)
            loop.quit();
    });
    check.start();
    loop.exec();
    return done();
}

// The main form in a fresh data folder against a scripted server on 127.0.0.1,
// with the program's exits and message boxes recorded instead of carried out.
// The initial poll comes after a few milliseconds; periodic polls only when a
// test asks for one, unless it gives a period. A tray is there unless a test
// takes it away (`trayUp`), and then is looked for every few milliseconds.
struct DesktopRig {
    explicit DesktopRig(int periodicMs = 600000, int initialMs = 20)
        : periodic(periodicMs), initial(initialMs) {
        server.Listen();
    }
    ~DesktopRig() { form.reset(); }

    QString File(const char* name) const { return QDir(dir.path()).filePath(QLatin1String(name)); }
    void WriteFile(const char* name, const QByteArray& bytes) const {
        QFile f(File(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray ReadFile(const char* name) const {
        QFile f(File(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void Start() {
        MonitorConfig config;
        config.statusUrl = server.Address(QStringLiteral("/status/server.dat"));
        config.folder = kevrola::DataFolder(dir.path());
        config.periodicInterval = std::chrono::milliseconds(periodic);
        config.initialInterval = std::chrono::milliseconds(initial);
        config.requestTimeout = std::chrono::milliseconds(3000);
        // Messages at once and no free-space floor, unless a test asks for them.
        config.notify.settlePolls = 0;
        config.logMinFreeBytes = 0;
        if (configure)
            configure(config);
        DesktopSeams seams;
        seams.exit = [this](int code) { exits << code; };
        seams.message = [this](const MessageRequest& request) {
            messages << request;
            if (onMessage)
                onMessage(request);
        };
        seams.trayAvailable = [this](bool settled) {
            ++trayProbes;
            traySettled = settled;
            return trayUp;
        };
        seams.trayGrace = std::chrono::milliseconds(trayGraceMs);
        seams.trayRecheck = std::chrono::milliseconds(5);
        seams.showNotification = [this](const QString& title, const QString& text) {
            notifications << Notification{title, text,
                                          form && form->TrayIcon && form->TrayIcon->isVisible()};
        };
        seams.startProgram = [this](const QString& program, const QStringList& arguments) {
            started << QStringList{program} + arguments;
            return true;
        };
        form = std::make_unique<TForm1>(config, seams);
        // Before the event loop runs, so before the first poll.
        form->Monitor1->SetClock(std::make_unique<FixedClock>(Timestamp{"D", "T"}));
    }

    // Starts and waits for the initial poll.
    bool StartAndPoll() {
        Start();
        QSignalSpy initialDone(form->Monitor1, &Monitor::initialPollCompleted);
        return initialDone.wait(5000);
    }

    // One periodic poll now, waited for; false when it did not complete.
    bool Poll() {
        QSignalSpy done(form->Monitor1, &Monitor::periodicPollCompleted);
        form->Monitor1->Timer1Timer();
        return done.wait(5000);
    }

    // The History tab once everything queued for it has arrived.
    QString History() const {
        if (!Form2)
            return {};
        if (!WaitUntil([] { return Form2->HistorySource->Idle(); }))
            return QStringLiteral("<history still loading>");
        return Form2->Memo1->PlainText();
    }

    // A notification by the tray icon, and whether the icon was there to show it.
    struct Notification {
        QString title;
        QString text;
        bool iconShown;
    };

    int periodic;
    int initial;
    // Changes the configuration before Start() makes the form.
    std::function<void(MonitorConfig&)> configure;
    QTemporaryDir dir;
    TestHttpServer server;
    QList<int> exits;
    QList<MessageRequest> messages;
    QList<Notification> notifications;
    // What the program started (the "Servers" menu), each the program and its arguments.
    QList<QStringList> started;
    std::function<void(const MessageRequest&)> onMessage;
    bool trayUp = true;
    int trayGraceMs = 600000;
    int trayProbes = 0;
    bool traySettled = false; // the last probe came after the grace period
    std::unique_ptr<TForm1> form;
};

} // namespace kevrola::test
