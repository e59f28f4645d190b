#include "monitor/Presence.h"

#include "monitor/MonitorFixture.h"
#include "monitor/WatchFile.h"

using kevrola::Monitor;
using kevrola::Presence;
using kevrola::WatchFile;
using kevrola::test::MonitorRig;
using kevrola::test::Roster;

// Since when users are on and when watched ones were last seen, through real
// polls: a second poll, an unreachable spell and a restart on the same folder.
class PresenceTest : public QObject {
    Q_OBJECT

private slots:
    void sinceAndLastSeenAcrossARestart();
    void anUnreachableSpellBreaksEveryRun();
    void everyoneBackAfterAnEmptyRosterSharesAnExactTime();
    void recordSurvivesDamage();
};

namespace {

constexpr qint64 T0 = 1797480000;

// A monitor in `rig`'s folder with its watch list and presence; each Poll()
// serves a roster at a time of its own and waits for the poll to complete.
struct PresenceRig {
    explicit PresenceRig(MonitorRig& rig)
        : rig(rig), watch(rig.dir.path()), presence(rig.monitor.get(), &watch) {
        watch.Reload();
        presence.SetTimeSource([this] { return now; });
    }

    bool Poll(qint64 at, const QList<QByteArray>& users) {
        now = at;
        rig.server.SetStatusBody(Roster({}, users));
        if (!started) {
            started = true;
            QSignalSpy initial(rig.monitor.get(), &Monitor::initialPollCompleted);
            rig.monitor->Start();
            return initial.wait(5000);
        }
        QSignalSpy periodic(rig.monitor.get(), &Monitor::periodicPollCompleted);
        return periodic.wait(5000);
    }

    MonitorRig& rig;
    WatchFile watch;
    Presence presence;
    qint64 now = 0;
    bool started = false;
};

bool Is(const Presence::Since& since, qint64 time, bool atLeast) {
    return since.time == time && since.atLeast == atLeast;
}

bool Is(const std::optional<Presence::Seen>& seen, qint64 since, bool atLeast, qint64 last) {
    return seen && Is(seen->since, since, atLeast) && seen->lastSeen == last;
}

} // namespace

void PresenceTest::sinceAndLastSeenAcrossARestart() {
    MonitorRig rig(150, 20);
    rig.Write("watch.txt", "Ann\nCid\n");
    {
        PresenceRig run(rig);
        QVERIFY(run.Poll(T0, {"Ann", "Bob"}));
        // The first poll cannot tell how long they have been on.
        QVERIFY(Is(run.presence.OnlineSince("Ann"), T0, true));
        QVERIFY(run.Poll(T0 + 60, {"Ann", "Bob", "Cid"}));
        QVERIFY(Is(run.presence.OnlineSince("Bob"), T0, true));
        QVERIFY(Is(run.presence.OnlineSince("Cid"), T0 + 60, false));
        QVERIFY(run.Poll(T0 + 120, {"Bob"}));
        // Last seen by the poll before the one that missed them.
        QVERIFY(Is(run.presence.LastSeen("Ann"), T0, true, T0 + 60));
        QVERIFY(Is(run.presence.LastSeen("Cid"), T0 + 60, false, T0 + 60));
        // Only watched users are kept.
        QVERIFY(!run.presence.LastSeen("Bob"));
        QVERIFY(run.Poll(T0 + 180, {"Bob", "Cid"}));
        QVERIFY(Is(run.presence.OnlineSince("Cid"), T0 + 180, false));
    }
    // The next run: who left is remembered, who was on is known to have been
    // on until the last poll of that run.
    rig.Reconfigure([](kevrola::MonitorConfig&) {});
    PresenceRig next(rig);
    QVERIFY(Is(next.presence.LastSeen("Ann"), T0, true, T0 + 60));
    QVERIFY(Is(next.presence.LastSeen("Cid"), T0 + 180, false, T0 + 180));
    QVERIFY(next.Poll(T0 + 3600, {"Ann"}));
    QVERIFY(Is(next.presence.OnlineSince("Ann"), T0 + 3600, true));
    QVERIFY(Is(next.presence.LastSeen("Ann"), T0 + 3600, true, T0 + 3600));
    QVERIFY(Is(next.presence.LastSeen("Cid"), T0 + 180, false, T0 + 180));
}

// As when the server restarts: nobody was on at the poll before, so everyone
// came since then, and their time is exact though none has one of their own.
void PresenceTest::everyoneBackAfterAnEmptyRosterSharesAnExactTime() {
    MonitorRig rig(150, 20);
    rig.Write("watch.txt", "Cid\n");
    PresenceRig run(rig);
    QVERIFY(run.Poll(T0, {"Ann"}));
    QVERIFY(run.Poll(T0 + 60, {}));
    QVERIFY(run.Poll(T0 + 120, {"Bob", "Cid"}));
    QVERIFY(Is(run.presence.OnlineSince("Bob"), T0 + 120, false));
    QVERIFY(Is(run.presence.OnlineSince("Cid"), T0 + 120, false));
    QVERIFY(run.Poll(T0 + 180, {"Bob", "Cid", "Dan"}));
    QVERIFY(Is(run.presence.OnlineSince("Bob"), T0 + 120, false));
    QVERIFY(Is(run.presence.OnlineSince("Dan"), T0 + 180, false));
    QVERIFY(run.Poll(T0 + 240, {"Bob", "Dan"}));
    QVERIFY(Is(run.presence.LastSeen("Cid"), T0 + 120, false, T0 + 180));
    // A poll that cannot see the server's gap makes the shared time a lower bound again.
    emit rig.monitor->serverUnreachable(QDateTime::currentDateTime(), QStringLiteral("gone"));
    QVERIFY(run.Poll(T0 + 600, {"Bob", "Dan"}));
    QVERIFY(Is(run.presence.OnlineSince("Bob"), T0 + 600, true));
}

void PresenceTest::anUnreachableSpellBreaksEveryRun() {
    MonitorRig rig(150, 20);
    rig.Write("watch.txt", "Dan\n");
    PresenceRig run(rig);
    QVERIFY(run.Poll(T0, {"Ann"}));
    QVERIFY(run.Poll(T0 + 60, {"Ann", "Dan"}));
    QVERIFY(Is(run.presence.OnlineSince("Dan"), T0 + 60, false));
    // What the monitor says when a check fails with keepRunning.
    emit rig.monitor->serverUnreachable(QDateTime::currentDateTime(), QStringLiteral("gone"));
    QVERIFY(run.Poll(T0 + 600, {"Ann", "Dan", "Eve"}));
    for (const char* name : {"Ann", "Dan", "Eve"})
        QVERIFY2(Is(run.presence.OnlineSince(name), T0 + 600, true), name);
    QVERIFY(run.Poll(T0 + 660, {"Ann", "Eve", "Fay"}));
    QVERIFY(Is(run.presence.OnlineSince("Fay"), T0 + 660, false));
    QVERIFY(Is(run.presence.LastSeen("Dan"), T0 + 600, true, T0 + 600));
}

void PresenceTest::recordSurvivesDamage() {
    const std::string good = "2026-12-16T22:40:03Z 2026-12-16T21:35:00Z exact anna\n";
    const auto record = Presence::ParseRecord(
        good + "garbage\n2026-12-16T22:40:03Z 2026-13-16T21:35:00Z exact bob\n"
               "2026-12-16T22:40:03Z 2026-12-16T21:35:00Z maybe cid\n"
               "2026-12-16T22:40:03Z 2026-12-16T21:35:00Z at-least a name, with blanks\n"
               "2026-12-16T22:40:03Z 2026-12-16T21:35:00Z exact ");
    QCOMPARE(record.size(), std::size_t(2));
    QVERIFY(record.count("anna") == 1 && !record.at("anna").since.atLeast);
    QVERIFY(record.count("a name, with blanks") == 1 &&
            record.at("a name, with blanks").since.atLeast);
    QCOMPARE(Presence::RecordText(Presence::ParseRecord(good)), good);
}

QTEST_GUILESS_MAIN(PresenceTest)
#include "PresenceTest.moc"
