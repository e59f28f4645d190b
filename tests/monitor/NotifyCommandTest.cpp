#include "monitor/NotifyCommand.h"

#include "monitor/NotifyCommandTree.h"
#include "support/FileBytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

using kevrola::NotifyCommand;
using namespace std::chrono_literals;

using kevrola::test::ReadFile;
using kevrola::test::WriteFile;

namespace {

// A program for the command to run: a shell script of ours, which is fine
// here: what is under test is that the summary never meets a shell.
QString Script(const QTemporaryDir& dir, const char* name, const QByteArray& body) {
    const QString path = QDir(dir.path()).filePath(QLatin1String(name));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("#!/bin/sh\n" + body);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Gone, or a zombie that nobody has reaped yet: either way no longer running.
bool Ended(qint64 pid) {
    const QByteArray stat = ReadFile(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.isEmpty())
        return true;
    const qsizetype close = stat.lastIndexOf(')');
    return close > 0 && stat.mid(close + 2, 1) == "Z";
}

// No longer there at all: ended and reaped, no zombie left.
bool Gone(qint64 pid) {
    return !QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

} // namespace

class NotifyCommandTest : public QObject {
    Q_OBJECT

private slots:
    void passesTheSummaryAsItsOneArgument();
    void namesTheProfileInItsEnvironment_data();
    void namesTheProfileInItsEnvironment();
    void failures_data();
    void failures();
    void aCommandThatHangsIsKilledWithWhatItStarted();
    void whatItLeavesIsStoppedAtTheLimit_data();
    void whatItLeavesIsStoppedAtTheLimit();
    void whatItLeavesIsStoppedWhenTheProgramEnds();
    void aProgramStartedToGoOnIsNoLeftover();
    void summariesWaitForTheRunBeforeThem();
    void aCommandThatKeepsHangingHoldsOnlySoMany();

private:
    QTemporaryDir dir_;
};

void NotifyCommandTest::passesTheSummaryAsItsOneArgument() {
    const QString out = dir_.filePath(QStringLiteral("args"));
    const QString program =
        Script(dir_, "record",
               "printf '%s\\n' \"$#\" > '" + out.toUtf8() + "'\nprintf '%s' \"$1\" >> '" +
                   out.toUtf8() + "'\necho output that goes nowhere\n");
    NotifyCommand command(program);
    QSignalSpy finished(&command, &NotifyCommand::finished);
    // What a shell would act on, from a name the server chose.
    const QString summary = QStringLiteral("a; touch pwned $(touch pwned) `touch pwned` \"q\" 'q' "
                                           "\\ * > pwned & | \u00e9 came online");
    command.Run(summary);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().at(0).toBool(), true);
    QCOMPARE(ReadFile(out), "1\n" + summary.toUtf8());
    QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("pwned"))));
    QVERIFY(!QFile::exists(QStringLiteral("pwned")));
    QVERIFY(!command.IsRunning());
}

void NotifyCommandTest::namesTheProfileInItsEnvironment_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QByteArray>("inherited"); // KEVROLA_PROFILE of the program itself
    QTest::addColumn<QByteArray>("seen");      // what the command finds; "-" for none
    QTest::newRow("a profile") << "eu" << QByteArray() << QByteArray("eu");
    QTest::newRow("a profile over an inherited one")
        << "eu" << QByteArray("us") << QByteArray("eu");
    QTest::newRow("the default program") << "" << QByteArray() << QByteArray("-");
    // Whoever started the default program named some profile: not the one the command is run for.
    QTest::newRow("the default program, one inherited")
        << "" << QByteArray("us") << QByteArray("-");
}

void NotifyCommandTest::namesTheProfileInItsEnvironment() {
    QFETCH(QString, profile);
    QFETCH(QByteArray, inherited);
    const QString out = dir_.filePath(QStringLiteral("profile"));
    const QString program =
        Script(dir_, "env", "printf '%s' \"${KEVROLA_PROFILE--}\" > '" + out.toUtf8() + "'\n");
    const QByteArray saved = qgetenv("KEVROLA_PROFILE");
    if (inherited.isEmpty())
        qunsetenv("KEVROLA_PROFILE");
    else
        qputenv("KEVROLA_PROFILE", inherited);
    NotifyCommand command(program);
    command.SetProfile(profile);
    QSignalSpy finished(&command, &NotifyCommand::finished);
    command.Run(QStringLiteral("anna came online"));
    const bool ended = finished.wait(10000);
    if (saved.isNull())
        qunsetenv("KEVROLA_PROFILE");
    else
        qputenv("KEVROLA_PROFILE", saved);
    QVERIFY(ended);
    QCOMPARE(finished.first().at(0).toBool(), true);
    QTEST(ReadFile(out), "seen");
}

void NotifyCommandTest::failures_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("says");
    QTest::newRow("exit code") << Script(dir_, "fails", "exit 3\n") << "exit code 3";
    QTest::newRow("killed by a signal")
        << Script(dir_, "crashes", "kill -SEGV $$\n") << "abnormally";
    QTest::newRow("missing") << dir_.filePath(QStringLiteral("no-such-program")) << "Cannot run";
    QTest::newRow("not on the path") << "kevrola-no-such-program-on-the-path"
                                     << "Cannot run";
    const QString plain = dir_.filePath(QStringLiteral("not-executable"));
    QFile f(plain);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    QTest::newRow("not executable") << plain << "Cannot run";
}

void NotifyCommandTest::failures() {
    QFETCH(QString, program);
    QFETCH(QString, says);
    NotifyCommand command(program);
    QSignalSpy finished(&command, &NotifyCommand::finished);
    command.Run(QStringLiteral("anna came online"));
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toBool(), false);
    const QString error = finished.first().at(1).toString();
    QVERIFY2(error.contains(says) && error.contains(program), qPrintable(error));
    QVERIFY(!command.IsRunning());
    // It can be run again: one failure is no state.
    command.Run(QStringLiteral("bob came online"));
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.size(), 2);
}

void NotifyCommandTest::aCommandThatHangsIsKilledWithWhatItStarted() {
    const QString pids = dir_.filePath(QStringLiteral("pids"));
    const QString program =
        Script(dir_, "hangs", "sleep 300 &\necho $$ $! > '" + pids.toUtf8() + "'\nwait\n");
    NotifyCommand command(program, 300ms);
    QSignalSpy finished(&command, &NotifyCommand::finished);
    command.Run(QStringLiteral("anna came online"));
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.first().at(0).toBool(), false);
    const QString error = finished.first().at(1).toString();
    QVERIFY2(error.contains(QLatin1String("0.3 s")) && error.contains(QLatin1String("stopped")),
             qPrintable(error));
    const QList<QByteArray> started = ReadFile(pids).trimmed().split(' ');
    QCOMPARE(started.size(), 2);
    for (const QByteArray& pid : started)
        QVERIFY2(QTest::qWaitFor([&] { return Ended(pid.toLongLong()); }, 5000), pid.constData());
}

void NotifyCommandTest::whatItLeavesIsStoppedAtTheLimit_data() {
    QTest::addColumn<QByteArray>("body"); // PIDS: the file the processes to be stopped are in
    QTest::addColumn<int>("pids");        // how many it names
    QTest::addColumn<int>("limitMs");
    QTest::addColumn<bool>("endsByItself"); // before the limit

    QTest::newRow("a background job, the command ends")
        << QByteArray("sleep 300 &\necho $! >> PIDS\n") << 1 << 2000 << true;
    QTest::newRow("a new session, the command ends")
        << QByteArray("setsid sleep 300 &\necho $! >> PIDS\n") << 1 << 2000 << true;
    QTest::newRow("a new session, the command hangs")
        << QByteArray("setsid sleep 300 &\necho $! >> PIDS\nwait\n") << 1 << 300 << false;
    // A daemon's way: a new session, and a child of that which outlives its parent too.
    QTest::newRow("a new session and a child of it")
        << QByteArray("setsid sh -c 'sleep 300 & echo $! >> PIDS; wait' &\necho $! >> PIDS\n"
                      "sleep 0.2\n")
        << 2 << 2000 << true;
    // Nothing to stop: it ends by itself and must not stay a zombie of the program's.
    QTest::newRow("a new session that ends before the limit")
        << QByteArray("setsid sh -c 'sleep 0.2' &\necho $! >> PIDS\n") << 1 << 60000 << true;
}

// The limit covers everything a run started, also what left its process group or its session
// and so came back to the program, which stops and reaps it.
void NotifyCommandTest::whatItLeavesIsStoppedAtTheLimit() {
#ifdef Q_OS_LINUX
    QFETCH(QByteArray, body);
    QFETCH(int, pids);
    QFETCH(int, limitMs);
    QFETCH(bool, endsByItself);
    const QString pidFile = dir_.filePath(QStringLiteral("pids-%1").arg(QTest::currentDataTag()));
    body.replace("PIDS", '"' + pidFile.toUtf8() + '"');
    NotifyCommand command(Script(dir_, "leaves", body), std::chrono::milliseconds(limitMs));
    QSignalSpy finished(&command, &NotifyCommand::finished);
    command.Run(QStringLiteral("anna came online"));
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.first().at(0).toBool(), endsByItself);
    QList<QByteArray> started;
    QVERIFY(QTest::qWaitFor(
        [&] {
            started = ReadFile(pidFile).trimmed().split('\n');
            return started.size() == pids;
        },
        5000));
    if (endsByItself && limitMs < 60000) {
        // Not before the limit: a sound played in the background may go on until then.
        for (const QByteArray& pid : started)
            QVERIFY2(!Ended(pid.toLongLong()), pid.constData());
    }
    for (const QByteArray& pid : started)
        QVERIFY2(QTest::qWaitFor([&] { return Gone(pid.toLongLong()); }, 10000), pid.constData());
#else
    QSKIP("what leaves the process group is found on Linux only");
#endif
}

void NotifyCommandTest::whatItLeavesIsStoppedWhenTheProgramEnds() {
#ifdef Q_OS_LINUX
    const QString pidFile = dir_.filePath(QStringLiteral("pids-at-the-end"));
    auto command = std::make_unique<NotifyCommand>(
        Script(dir_, "daemon", "setsid sleep 300 &\necho $! > '" + pidFile.toUtf8() + "'\n"), 60s);
    QSignalSpy finished(command.get(), &NotifyCommand::finished);
    command->Run(QStringLiteral("anna came online"));
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.first().at(0).toBool(), true);
    const qint64 pid = ReadFile(pidFile).trimmed().toLongLong();
    QVERIFY(pid > 0 && !Ended(pid));
    command.reset();
    QVERIFY2(QTest::qWaitFor([&] { return Gone(pid); }, 5000), qPrintable(QString::number(pid)));
#else
    QSKIP("what leaves the process group is found on Linux only");
#endif
}

// Another profile's monitor, started from the tray menu, comes back to the program as a child
// once the notify command has made it the subreaper: neither a run's limit nor the program's
// end may stop it, and once it has ended it is reaped.
void NotifyCommandTest::aProgramStartedToGoOnIsNoLeftover() {
#ifdef Q_OS_LINUX
    const QString pidFile = dir_.filePath(QStringLiteral("pids-beside-the-kept"));
    auto command = std::make_unique<NotifyCommand>(
        Script(dir_, "beside", "setsid sleep 300 &\necho $! > '" + pidFile.toUtf8() + "'\nwait\n"),
        300ms);
    QSignalSpy finished(command.get(), &NotifyCommand::finished);
    command->Run(QStringLiteral("anna came online")); // the program is the subreaper from here on
    QVERIFY(finished.wait(20000));

    qint64 kept = 0;
    QVERIFY(QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("300")}, QString(),
                                    &kept));
    kevrola::KeepStartedProcess(kept);
    const auto parent = [](qint64 pid) {
        const QByteArray stat = ReadFile(QStringLiteral("/proc/%1/stat").arg(pid));
        return stat.mid(stat.lastIndexOf(')') + 4).split(' ').value(0).toLongLong();
    };
    QVERIFY2(
        QTest::qWaitFor([&] { return parent(kept) == QCoreApplication::applicationPid(); }, 5000),
        "the detached program did not come back to this one");

    command->Run(QStringLiteral("bob came online"));
    QVERIFY(QTest::qWaitFor([&] { return finished.size() == 2; }, 20000));
    const qint64 left = ReadFile(pidFile).trimmed().toLongLong();
    QVERIFY(left > 0);
    QVERIFY2(QTest::qWaitFor([&] { return Gone(left); }, 10000), "the run's leftover stayed");
    QVERIFY(!Ended(kept));
    command.reset();
    QVERIFY(!Ended(kept));

    ::kill(pid_t(kept), SIGKILL);
    command = std::make_unique<NotifyCommand>(Script(dir_, "quick", "true\n"), 300ms);
    command->Run(QStringLiteral("cid came online"));
    QVERIFY2(QTest::qWaitFor([&] { return Gone(kept); }, 10000),
             "the ended program stays a zombie");
#else
    QSKIP("what comes back to the program as a child is found on Linux only");
#endif
}

void NotifyCommandTest::summariesWaitForTheRunBeforeThem() {
    const QString out = dir_.filePath(QStringLiteral("queue"));
    const QString program =
        Script(dir_, "slowly", "sleep 0.2\nprintf '%s\\n' \"$1\" >> '" + out.toUtf8() + "'\n");
    NotifyCommand command(program);
    QSignalSpy finished(&command, &NotifyCommand::finished);
    for (const char* summary : {"first", "second", "third"})
        command.Run(QLatin1String(summary));
    QVERIFY(QTest::qWaitFor([&] { return finished.size() == 3; }, 20000));
    QCOMPARE(ReadFile(out), QByteArray("first\nsecond\nthird\n"));
    for (const QList<QVariant>& run : finished)
        QCOMPARE(run.at(0).toBool(), true);
}

void NotifyCommandTest::aCommandThatKeepsHangingHoldsOnlySoMany() {
    NotifyCommand command(Script(dir_, "stuck", "sleep 300\n"), 60s);
    QSignalSpy finished(&command, &NotifyCommand::finished);
    for (qsizetype i = 0; i <= NotifyCommand::MaxWaiting; ++i)
        command.Run(QStringLiteral("summary %1").arg(i));
    QCOMPARE(finished.size(), 0);
    command.Run(QStringLiteral("one too many"));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toBool(), false);
    QVERIFY(finished.first().at(1).toString().contains(QLatin1String("\"one too many\"")));
    // Going away, it takes the run with it: the destructor kills it.
}

QTEST_GUILESS_MAIN(NotifyCommandTest)
#include "NotifyCommandTest.moc"
