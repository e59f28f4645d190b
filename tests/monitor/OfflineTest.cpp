#include "monitor/MonitorFixture.h"

#include <QDateTime>
#include <chrono>

using kevrola::Monitor;
using kevrola::MonitorConfig;
using kevrola::test::MonitorRig;
using kevrola::test::Roster;
using namespace std::chrono_literals;

// With keepRunning, a server that does not answer its check leaves the program
// waiting instead of ending it; tried with the scripted server going away and
// coming back on the same port.
class OfflineTest : public QObject {
    Q_OBJECT

private slots:
    void goneAtStartupThenBack();
    void goneAtAPeriodicCheckThenBack();
    void backButThePollFails();
};

namespace {

void KeepRunning(MonitorRig& rig, std::chrono::milliseconds retry) {
    rig.Reconfigure([retry](MonitorConfig& config) {
        config.keepRunning = true;
        config.offlineRetry = retry;
    });
}

} // namespace

void OfflineTest::goneAtStartupThenBack() {
    // Both timers tick while it is offline: the initial one every 20 ms, the
    // periodic one every 200 ms, which also bounds the waits between checks.
    MonitorRig rig(200, 20);
    KeepRunning(rig, 30ms);
    Monitor& monitor = *rig.monitor;
    rig.server.Close();
    QList<std::chrono::milliseconds> waits; // before each check after the first
    connect(&monitor, &Monitor::stepStarted, this, [&](Monitor::Step step) {
        if (step == Monitor::Step::Probe && monitor.IsOffline())
            waits << monitor.RetryWait();
    });
    QSignalSpy unreachable(&monitor, &Monitor::serverUnreachable);
    QSignalSpy started(&monitor, &Monitor::startupFinished);
    QSignalSpy back(&monitor, &Monitor::serverBack);
    QSignalSpy notFound(&monitor, &Monitor::serverNotFound);
    QSignalSpy initial(&monitor, &Monitor::initialPollCompleted);
    QSignalSpy periodic(&monitor, &Monitor::periodicPollCompleted);
    QSignalSpy failed(&monitor, &Monitor::pollFailed);
    const QDateTime before = QDateTime::currentDateTime();
    monitor.Start();
    QVERIFY(unreachable.wait(5000));
    QVERIFY(!unreachable.first().at(1).toString().isEmpty());
    const QDateTime since = unreachable.first().at(0).toDateTime();
    QVERIFY(since >= before.addSecs(-1) && since <= QDateTime::currentDateTime());
    // The program is up all the same, with its log, and stays.
    QCOMPARE(started.size(), 1);
    QVERIFY(QFile::exists(rig.File("log.txt")));
    QVERIFY(monitor.IsOffline());

    QVERIFY(QTest::qWaitFor([&] { return waits.size() >= 5; }, 10000));
    QCOMPARE(waits.mid(0, 5), (QList<std::chrono::milliseconds>{30ms, 60ms, 120ms, 200ms, 200ms}));
    QCOMPARE(unreachable.size(), 1);
    QCOMPARE(notFound.size(), 0);
    QCOMPARE(initial.size() + periodic.size() + failed.size(), 0);

    rig.server.SetStatusBody(Roster({"Duel"}, {"Ann"}));
    QVERIFY(rig.server.Listen(rig.server.Port()));
    QVERIFY(initial.wait(5000));
    QCOMPARE(back.size(), 1);
    QVERIFY(!monitor.IsOffline());
    QCOMPARE(rig.Log(), QByteArray("D[T] New game:Duel\r\nD[T] New user:Ann\r\n"));
    QCOMPARE(kevrola::NewUsers(monitor.LastChanges(), monitor.State().Users),
             kevrola::NameTable{"Ann"});
    // The periodic polls go on as before.
    QVERIFY(periodic.wait(5000));
    QCOMPARE(unreachable.size(), 1);
    QCOMPARE(failed.size(), 0);
}

void OfflineTest::goneAtAPeriodicCheckThenBack() {
    MonitorRig rig(600000, 20);
    KeepRunning(rig, 30ms);
    Monitor& monitor = *rig.monitor;
    rig.server.SetStatusBody(Roster({}, {"Ann", "Bob"}));
    QSignalSpy initial(&monitor, &Monitor::initialPollCompleted);
    monitor.Start();
    QVERIFY(initial.wait(5000));

    rig.server.Close();
    QSignalSpy unreachable(&monitor, &Monitor::serverUnreachable);
    QSignalSpy back(&monitor, &Monitor::serverBack);
    QSignalSpy periodic(&monitor, &Monitor::periodicPollCompleted);
    QList<Monitor::Step> steps;
    connect(&monitor, &Monitor::stepStarted, this, [&](Monitor::Step s) { steps << s; });
    monitor.Timer1Timer();
    QVERIFY(unreachable.wait(5000));
    // The failed check holds back the whole poll: the last status file stays.
    QVERIFY(QFile::exists(rig.File("server.dat")));
    QVERIFY(QTest::qWaitFor([&] { return steps.count(Monitor::Step::Probe) >= 3; }, 5000));
    QCOMPARE(steps.count(Monitor::Step::DeleteStatusFile), 0);
    // A tick of the period while offline starts nothing.
    const qsizetype probes = steps.count(Monitor::Step::Probe);
    monitor.Timer1Timer();
    monitor.Timer2Timer();
    QCOMPARE(steps.count(Monitor::Step::Probe), probes);

    rig.server.SetStatusBody(Roster({}, {"Bob", "Cid"}));
    QVERIFY(rig.server.Listen(rig.server.Port()));
    QVERIFY(periodic.wait(5000));
    QCOMPARE(back.size(), 1);
    QCOMPARE(periodic.first().first().toBool(), true);
    QVERIFY(rig.Log().endsWith("D[T] New user:Cid\r\nD[T] Delete user:Ann\r\n"));
    QCOMPARE(unreachable.size(), 1);
    QCOMPARE(steps.mid(steps.lastIndexOf(Monitor::Step::Probe)),
             (QList<Monitor::Step>{Monitor::Step::Probe, Monitor::Step::DeleteStatusFile,
                                   Monitor::Step::Download, Monitor::Step::LoadStatus,
                                   Monitor::Step::LogChanges, Monitor::Step::CommitRosters}));
}

void OfflineTest::backButThePollFails() {
    MonitorRig rig(600000, 20);
    KeepRunning(rig, 30ms);
    Monitor& monitor = *rig.monitor;
    rig.server.Close();
    QSignalSpy unreachable(&monitor, &Monitor::serverUnreachable);
    monitor.Start();
    QVERIFY(unreachable.wait(5000));
    // It answers the check, then refuses the status file.
    rig.server.Enqueue(
        kevrola::test::Step::Respond(kevrola::test::TestHttpServer::HttpAnswer(200, {})));
    rig.server.Enqueue(kevrola::test::Step::ResetAfter({}));
    QSignalSpy back(&monitor, &Monitor::serverBack);
    QSignalSpy failed(&monitor, &Monitor::pollFailed);
    QVERIFY(rig.server.Listen(rig.server.Port()));
    QVERIFY(failed.wait(5000));
    QCOMPARE(back.size(), 1);
    // Not offline: that was a failed poll like any other, and the initial
    // poll is tried again at its next tick.
    QVERIFY(!monitor.IsOffline());
    rig.server.SetStatusBody(Roster({}, {"Ann"}));
    QSignalSpy initial(&monitor, &Monitor::initialPollCompleted);
    QVERIFY(initial.wait(5000));
    QCOMPARE(unreachable.size(), 1);
}

QTEST_GUILESS_MAIN(OfflineTest)
#include "OfflineTest.moc"
