#include "monitor/ActivityFile.h"

#include "monitor/MonitorFixture.h"

using kevrola::ActivityFile;
using kevrola::Monitor;
using kevrola::test::MonitorRig;
using kevrola::test::ReadFile;
using kevrola::test::Roster;

// "activity.csv" as the polls leave it: a line for each poll that completed
// and none for the others, after what the file already held.
class ActivityFileTest : public QObject {
    Q_OBJECT

private slots:
    void failedPollsLeaveNoLine();
    void aLineCutShortStaysApart();
    void unwritableFileIsSaidOnce();
};

namespace {

// Seconds that step on by one minute at each reading.
ActivityFile::TimeSource Minutes(qint64 start) {
    return [next = start]() mutable {
        const qint64 now = next;
        next += 60;
        return now;
    };
}

// Runs the initial poll and then one periodic poll per further body; an empty
// body is one the parser refuses. The periodic polls are started here, one at a
// time, and the rig's own period never comes: with a short one, a slow start-up
// (under Wine) let a periodic poll come first, and more polls came before the
// checks, each with a line of its own.
void RunPolls(MonitorRig& rig, const QList<QByteArray>& bodies) {
    QSignalSpy initial(rig.monitor.get(), &Monitor::initialPollCompleted);
    QSignalSpy periodic(rig.monitor.get(), &Monitor::periodicPollCompleted);
    QSignalSpy failed(rig.monitor.get(), &Monitor::pollFailed);
    rig.server.SetStatusBody(bodies.first());
    rig.monitor->Start();
    QVERIFY(initial.wait(5000));
    for (qsizetype i = 1; i < bodies.size(); ++i) {
        rig.server.SetStatusBody(bodies[i].isEmpty() ? QByteArray("no sections\r\n") : bodies[i]);
        const qsizetype before = periodic.size() + failed.size();
        // The poll before has finished: this tick is not skipped.
        rig.monitor->Timer1Timer();
        QTRY_VERIFY_WITH_TIMEOUT(periodic.size() + failed.size() > before, 5000);
    }
}

} // namespace

void ActivityFileTest::failedPollsLeaveNoLine() {
    MonitorRig rig(600000, 20);
    ActivityFile activity(rig.monitor.get());
    activity.SetTimeSource(Minutes(1797480600));
    QSignalSpy added(&activity, &ActivityFile::sampleAdded);
    RunPolls(rig,
             {Roster({"Duel"}, {"Ann", "Bob"}), QByteArray(), QByteArray(), Roster({}, {"Ann"})});
    QCOMPARE(added.size(), 2);
    QCOMPARE(ReadFile(activity.Path()), QByteArray("time,users,games\n"
                                                   "2026-12-17T04:10:00Z,2,1\n"
                                                   "2026-12-17T04:11:00Z,1,0\n"));
}

void ActivityFileTest::aLineCutShortStaysApart() {
    MonitorRig rig(600000, 20);
    rig.Write("activity.csv", "time,users,games\n2026-12-17T04:09:00Z,5,1\n2026-12-17T04:1");
    ActivityFile activity(rig.monitor.get());
    activity.SetTimeSource(Minutes(1797480600));
    RunPolls(rig, {Roster({}, {"Ann"})});
    QCOMPARE(ReadFile(activity.Path()), QByteArray("time,users,games\n"
                                                   "2026-12-17T04:09:00Z,5,1\n"
                                                   "2026-12-17T04:1\n"
                                                   "2026-12-17T04:10:00Z,1,0\n"));
}

void ActivityFileTest::unwritableFileIsSaidOnce() {
    MonitorRig rig(600000, 20);
    // A folder where the file should be: it can never be opened for appending.
    QVERIFY(QDir(rig.dir.path()).mkdir(QStringLiteral("activity.csv")));
    ActivityFile activity(rig.monitor.get());
    QSignalSpy failed(&activity, &ActivityFile::writeFailed);
    QSignalSpy added(&activity, &ActivityFile::sampleAdded);
    RunPolls(rig, {Roster({}, {"Ann"}), Roster({}, {"Bob"}), Roster({}, {"Cid"})});
    QCOMPARE(added.size(), 3);
    QCOMPARE(failed.size(), 1);
    QVERIFY(failed.first().at(0).toString().contains(QLatin1String("activity.csv")));
}

QTEST_GUILESS_MAIN(ActivityFileTest)
#include "ActivityFileTest.moc"
