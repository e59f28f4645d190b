#include "monitor/Notifier.h"

#include "monitor/MonitorFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <chrono>

using kevrola::Monitor;
using kevrola::MonitorConfig;
using kevrola::Notifier;
using kevrola::NotifyConfig;
using kevrola::NotifyMode;
using kevrola::test::MonitorRig;
using kevrola::test::ReadFile;
using kevrola::test::Roster;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(kevrola::NotifyMode)

namespace {

// Every message at once, without the grace polls a user gets by default: what a test of the
// messages themselves needs; the grace is tested where a test sets it.
NotifyConfig AtOnce() {
    NotifyConfig notify;
    notify.settlePolls = 0;
    return notify;
}

// A monitor and its notifier against the scripted server; every summary is
// kept, and periodic polls come when a test asks for them.
struct NotifierRig : MonitorRig {
    explicit NotifierRig(NotifyConfig notify = AtOnce()) : MonitorRig(600000, 20) {
        Reconfigure([](MonitorConfig& config) {
            config.keepRunning = true;
            config.offlineRetry = 30ms;
        });
        notifier = std::make_unique<Notifier>(monitor.get(), notify);
        QObject::connect(notifier.get(), &Notifier::summaryReady,
                         [this](const QString& text) { summaries << text; });
    }

    bool Start(const QByteArray& roster) {
        server.SetStatusBody(roster);
        QSignalSpy initial(monitor.get(), &Monitor::initialPollCompleted);
        monitor->Start();
        return initial.wait(5000);
    }
    // One periodic poll with this roster, and its summary if it has one.
    bool Poll(const QByteArray& roster) {
        server.SetStatusBody(roster);
        QSignalSpy done(monitor.get(), &Monitor::periodicPollCompleted);
        monitor->Timer1Timer();
        return done.wait(5000);
    }
    // Waits for the summaries that are on their way.
    bool Summaries(qsizetype count) {
        return QTest::qWaitFor([&] { return summaries.size() >= count; }, 5000) &&
               summaries.size() == count;
    }

    std::unique_ptr<Notifier> notifier;
    QStringList summaries;
};

} // namespace

class NotifierTest : public QObject {
    Q_OBJECT

private slots:
    void onePollOneSummary();
    void theFirstPollIsTheInitialOneWhicheverTimerStartsIt();
    void handEditsCountFromTheNextPoll();
    void anUnchangedRosterAfterAWatchListChangeIsNoNews();
    void modes_data();
    void modes();
    void everyoneIsNewAfterAnEmptyRoster();
    void serverGoneAndBack();
    void theCommandHearsWhatTheTrayHears();
    void failuresAreReportedOnce();
    void quietHoursSilenceTheTrayAndTheCommand();
    void aMuteLastsAnHourOrUntilLifted();
    void settleDampsOnlyTheMessages();
};

namespace {

// A program that appends its one argument to `heard`, one line a run.
QString Recorder(const QTemporaryDir& tools, const QString& heard) {
    const QString program = QDir(tools.path()).filePath(QStringLiteral("record"));
    QFile script(program);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + heard.toUtf8() + "'\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    return program;
}

QDateTime Local(int hours, int minutes, int seconds = 0) {
    return QDateTime(QDate(2026, 12, 17), QTime(hours, minutes, seconds));
}

} // namespace

void NotifierTest::onePollOneSummary() {
    NotifierRig rig;
    rig.Write("watch.txt", "anna\nbob\neve\nfay\ngus\nhal\nivy\n");
    // Everyone is new at start; only the watched who are there are news.
    QVERIFY(rig.Start(Roster({"Duel"}, {"cid", "anna", "dan"})));
    QVERIFY(rig.Summaries(1));
    QCOMPARE(rig.summaries.last(), QStringLiteral("anna is online"));

    QVERIFY(rig.Poll(Roster({"Duel", "Cup"}, {"cid", "anna", "dan", "zed"}))); // nobody watched
    QVERIFY(rig.Poll(Roster({}, {"cid", "bob", "eve", "fay", "gus", "hal", "ivy"})));
    QVERIFY(rig.Summaries(2));
    QCOMPARE(rig.summaries.last(),
             QStringLiteral("bob, eve and 4 more came online; 1 more went offline"));
    QVERIFY(rig.Poll(Roster({}, {"cid"})));
    QVERIFY(rig.Summaries(3));
    QCOMPARE(rig.summaries.last(), QStringLiteral("bob, eve and 4 more went offline"));
    // The tooltip's counts are no business of the summary, nor the log's of it.
    QVERIFY(!rig.Log().contains("online"));
}

void NotifierTest::theFirstPollIsTheInitialOneWhicheverTimerStartsIt() {
    // With an interval as short as the initial delay, the periodic timer may
    // come first: that poll, too, finds everyone new.
    NotifierRig rig;
    rig.config.initialInterval = std::chrono::minutes(10);
    rig.Reconfigure([](MonitorConfig&) {});
    rig.notifier = std::make_unique<Notifier>(rig.monitor.get(), AtOnce());
    QObject::connect(rig.notifier.get(), &Notifier::summaryReady,
                     [&rig](const QString& text) { rig.summaries << text; });
    rig.Write("watch.txt", "anna\n");
    QSignalSpy started(rig.monitor.get(), &Monitor::startupFinished);
    rig.monitor->Start();
    QVERIFY(started.wait(5000));
    QVERIFY(rig.Poll(Roster({}, {"anna", "bob"})));
    QVERIFY(rig.Poll(Roster({}, {"bob"})));
    QVERIFY(rig.Summaries(2));
    QCOMPARE(rig.summaries, (QStringList{"anna is online", "anna left after at least 0 min"}));
}

// A poll that gets the very bytes of the last one has no changes of its own: it must not hand
// the notifier the changes of the poll before, now read against a longer watch list.
void NotifierTest::anUnchangedRosterAfterAWatchListChangeIsNoNews() {
    NotifierRig rig;
    rig.Write("watch.txt", "cid\n");
    QVERIFY(rig.Start(Roster({}, {"anna", "bob"})));
    QVERIFY(rig.Poll(Roster({}, {"anna", "bob", "cid"})));
    QVERIFY(rig.Summaries(1));
    rig.Write("watch.txt", "anna\nbob\ncid\n");
    QSignalSpy done(rig.monitor.get(), &Monitor::periodicPollCompleted);
    QVERIFY(rig.Poll(Roster({}, {"anna", "bob", "cid"})));
    QCOMPARE(rig.monitor->LastChanges().newUsers.size(), std::size_t(0));
    QVERIFY(rig.Poll(Roster({}, {"bob", "cid"})));
    QVERIFY(rig.Summaries(2));
    QCOMPARE(rig.summaries, (QStringList{"cid came online", "anna left after at least 0 min"}));
}

void NotifierTest::handEditsCountFromTheNextPoll() {
    NotifierRig rig;
    QVERIFY(rig.Start(Roster({}, {"anna", "J\xF6rg"})));
    QVERIFY(rig.Poll(Roster({}, {"J\xF6rg"})));
    rig.Write("watch.txt", "\xEF\xBB\xBF"
                           "anna\r\nJ\xF6rg\r\n");
    QVERIFY(rig.Poll(Roster({}, {"anna"})));
    QVERIFY(rig.Summaries(1));
    // Named as the window shows it: the bytes as the local encoding has them.
    QCOMPARE(
        rig.summaries.last(),
        QStringLiteral("anna came online; %1 went offline").arg(QString::fromLocal8Bit("J\xF6rg")));
    QVERIFY(rig.notifier->Watch()->Contains("J\xF6rg"));
    QFile::remove(rig.File("watch.txt"));
    QVERIFY(rig.Poll(Roster({}, {})));
    QVERIFY(rig.Poll(Roster({}, {"anna"})));
    QVERIFY(!rig.notifier->Watch()->Contains("anna"));
    QVERIFY(rig.Summaries(1));
}

void NotifierTest::modes_data() {
    QTest::addColumn<NotifyMode>("mode");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("watched") << NotifyMode::Watched
                             << QStringList{"anna is online", "bob came online"};
    QTest::newRow("games") << NotifyMode::Games
                           << QStringList{"anna is online", "bob came online; new games: Cup"};
    QTest::newRow("all") << NotifyMode::All
                         << QStringList{"anna is online",
                                        "bob and cid came online; dan went offline; new "
                                        "games: 1 more; games closed: 1 more"};
    QTest::newRow("none") << NotifyMode::None << QStringList{};
}

void NotifierTest::modes() {
    QFETCH(NotifyMode, mode);
    QFETCH(QStringList, expected);
    NotifyConfig notify = AtOnce();
    notify.mode = mode;
    NotifierRig rig(notify);
    rig.Write("watch.txt", "anna\nbob\n");
    QVERIFY(rig.Start(Roster({"Duel"}, {"anna", "dan"})));
    QVERIFY(rig.Poll(Roster({"Cup"}, {"anna", "cid", "bob"})));
    // A last poll with news for every mode but none, to know the rest came.
    QVERIFY(rig.Poll(Roster({"Cup"}, {"anna", "cid"})));
    if (mode != NotifyMode::None)
        expected << QStringLiteral("bob left after 0 min");
    QVERIFY(rig.Summaries(expected.size()));
    QCOMPARE(rig.summaries, expected);
}

void NotifierTest::everyoneIsNewAfterAnEmptyRoster() {
    // The poll after an empty roster finds every name new, the one case in which the
    // names are read from the committed tables rather than from the poll's own.
    NotifyConfig notify = AtOnce();
    notify.mode = NotifyMode::All;
    NotifierRig rig(notify);
    rig.Write("watch.txt", "bob\n");
    QVERIFY(rig.Start(Roster({}, {})));
    QVERIFY(rig.Poll(Roster({"Cup"}, {"bob", "cid"})));
    QVERIFY(rig.Poll(Roster({"Cup"}, {"cid"})));
    QVERIFY(rig.Summaries(2));
    QCOMPARE(rig.summaries,
             (QStringList{"bob and cid came online; new games: Cup", "bob left after 0 min"}));
}

void NotifierTest::serverGoneAndBack() {
    NotifierRig rig;
    rig.Write("watch.txt", "anna\n");
    QVERIFY(rig.Start(Roster({}, {"bob"})));
    rig.server.Close();
    rig.monitor->Timer1Timer();
    QVERIFY(rig.Summaries(1));
    QVERIFY2(rig.summaries.last().startsWith(QLatin1String("Server not reachable since ")),
             qPrintable(rig.summaries.last()));
    // Checked again and again while it is away: said once.
    QSignalSpy probes(rig.monitor.get(), &Monitor::stepStarted);
    QVERIFY(QTest::qWaitFor([&] { return probes.size() >= 3; }, 5000));
    QCOMPARE(rig.summaries.size(), 1);

    rig.server.SetStatusBody(Roster({}, {"anna", "bob"}));
    QSignalSpy periodic(rig.monitor.get(), &Monitor::periodicPollCompleted);
    QVERIFY(rig.server.Listen(rig.server.Port()));
    QVERIFY(periodic.wait(5000));
    // Its return and the poll that follows in one message.
    QVERIFY(rig.Summaries(2));
    QCOMPARE(rig.summaries.last(), QStringLiteral("Server reachable again; anna came online"));
}

void NotifierTest::theCommandHearsWhatTheTrayHears() {
    QTemporaryDir tools;
    const QString heard = QDir(tools.path()).filePath(QStringLiteral("heard"));
    const QString program = QDir(tools.path()).filePath(QStringLiteral("record"));
    QFile script(program);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" + heard.toUtf8() + "'\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    NotifyConfig notify = AtOnce();
    notify.command = program;
    NotifierRig rig(notify);
    rig.Write("watch.txt", "anna\n");
    QSignalSpy failed(rig.notifier.get(), &Notifier::commandFailed);
    QVERIFY(rig.Start(Roster({}, {"anna"})));
    QVERIFY(rig.Poll(Roster({}, {"anna", "bob"}))); // no news, no run
    QVERIFY(rig.Poll(Roster({}, {"bob"})));
    QVERIFY(rig.Summaries(2));
    QVERIFY(QTest::qWaitFor([&] { return ReadFile(heard).count('\n') == 2; }, 10000));
    QCOMPARE(ReadFile(heard), QByteArray("1|anna is online\n1|anna left after at least 0 min\n"));
    QCOMPARE(failed.size(), 0);
}

void NotifierTest::failuresAreReportedOnce() {
    QTemporaryDir tools;
    // Fails while the flag file is there.
    const QString flag = QDir(tools.path()).filePath(QStringLiteral("fail"));
    const QString ran = QDir(tools.path()).filePath(QStringLiteral("ran"));
    const QString program = QDir(tools.path()).filePath(QStringLiteral("flaky"));
    QFile script(program);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho >> '" + ran.toUtf8() + "'\n[ ! -e '" + flag.toUtf8() + "' ]\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    QFile(flag).open(QIODevice::WriteOnly);
    NotifyConfig notify = AtOnce();
    notify.mode = NotifyMode::All;
    notify.command = program;
    NotifierRig rig(notify);
    QSignalSpy commandFailed(rig.notifier.get(), &Notifier::commandFailed);
    QSignalSpy watchFailed(rig.notifier.get(), &Notifier::watchListFailed);
    auto runs = [&] { return ReadFile(ran).count('\n'); };
    QVERIFY(rig.Start(Roster({}, {})));
    QVERIFY(rig.Poll(Roster({}, {"a"})));
    QVERIFY(QTest::qWaitFor([&] { return runs() == 1 && commandFailed.size() == 1; }, 10000));
    QVERIFY(commandFailed.first().first().toString().contains(QLatin1String("exit code 1")));
    QVERIFY(rig.Poll(Roster({}, {"b"})));
    QVERIFY(QTest::qWaitFor([&] { return runs() == 2; }, 10000));
    QVERIFY(rig.Poll(Roster({}, {"c"})));
    QVERIFY(QTest::qWaitFor([&] { return runs() == 3; }, 10000));
    QFile::remove(flag);
    QVERIFY(rig.Poll(Roster({}, {"d"})));
    QVERIFY(QTest::qWaitFor([&] { return runs() == 4; }, 10000));
    QFile(flag).open(QIODevice::WriteOnly);
    QVERIFY(rig.Poll(Roster({}, {"e"})));
    QVERIFY(QTest::qWaitFor([&] { return commandFailed.size() == 2; }, 10000));
    QCOMPARE(runs(), 5);
    // Failing or not, it changes nothing else: every poll had its summary.
    QVERIFY(rig.Summaries(5));

    // So with a watch list that cannot be read: once, until it can again.
    QVERIFY(QDir().mkdir(rig.File("watch.txt")));
    QVERIFY(rig.Poll(Roster({}, {"e"})));
    QVERIFY(rig.Poll(Roster({}, {"e"})));
    QCOMPARE(watchFailed.size(), 1);
    QVERIFY(watchFailed.first().first().toString().contains(QLatin1String("watch.txt")));
    QVERIFY(QDir().rmdir(rig.File("watch.txt")));
    QVERIFY(rig.Poll(Roster({}, {"e"})));
    QVERIFY(QDir().mkdir(rig.File("watch.txt")));
    QVERIFY(rig.Poll(Roster({}, {"e"})));
    QCOMPARE(watchFailed.size(), 2);
}

void NotifierTest::quietHoursSilenceTheTrayAndTheCommand() {
    QTemporaryDir tools;
    const QString heard = QDir(tools.path()).filePath(QStringLiteral("heard"));
    NotifyConfig notify = AtOnce();
    notify.command = Recorder(tools, heard);
    notify.quietHours = kevrola::QuietHours::Parse("23:00-07:00");
    NotifierRig rig(notify);
    QDateTime now = Local(23, 0);
    rig.notifier->Gate()->SetTimeSource([&] { return now; });
    rig.Write("watch.txt", "anna\nbob\n");
    QVERIFY(rig.Start(Roster({}, {"anna"})));
    now = Local(6, 59, 59);
    QVERIFY(rig.Poll(Roster({}, {"anna", "bob"})));
    // The end of the night: what came during it is not told now.
    now = Local(7, 0);
    QVERIFY(rig.Poll(Roster({}, {"anna", "bob"})));
    QVERIFY(rig.Poll(Roster({}, {"bob"})));
    QVERIFY(rig.Summaries(1));
    QCOMPARE(rig.summaries, QStringList{"anna left after at least 0 min"});
    QVERIFY(QTest::qWaitFor([&] { return ReadFile(heard).count('\n') == 1; }, 10000));
    QTest::qWait(100);
    QCOMPARE(ReadFile(heard), QByteArray("anna left after at least 0 min\n"));
    // The history is no message: every line is there.
    QCOMPARE(rig.Log().count("New user:"), 2);
    QCOMPARE(rig.Log().count("Delete user:"), 1);

    // The server's going away is a message like any other.
    now = Local(23, 30);
    rig.server.Close();
    QSignalSpy offline(rig.monitor.get(), &Monitor::serverUnreachable);
    rig.monitor->Timer1Timer();
    QVERIFY(offline.wait(5000));
    QTest::qWait(50);
    QCOMPARE(rig.summaries.size(), 1);
}

void NotifierTest::aMuteLastsAnHourOrUntilLifted() {
    NotifierRig rig;
    kevrola::MessageGate* gate = rig.notifier->Gate();
    QDateTime now = Local(14, 42);
    gate->SetTimeSource([&] { return now; });
    QSignalSpy changed(gate, &kevrola::MessageGate::muteChanged);
    rig.Write("watch.txt", "anna\n");
    QVERIFY(rig.Start(Roster({}, {})));
    QVERIFY(!gate->MutedUntil().isValid());

    gate->Mute();
    QCOMPARE(gate->MutedUntil(), Local(15, 42));
    QVERIFY(rig.Poll(Roster({}, {"anna"})));
    gate->Unmute();
    QVERIFY(!gate->Muted());
    QVERIFY(rig.Poll(Roster({}, {})));
    QVERIFY(rig.Summaries(1));
    QCOMPARE(rig.summaries.last(), QStringLiteral("anna left after 0 min"));

    gate->Mute();
    now = Local(15, 41, 59);
    QVERIFY(rig.Poll(Roster({}, {"anna"})));
    QVERIFY(gate->Muted());
    // Run out: loud again without a word from the user.
    now = Local(15, 42);
    QVERIFY(!gate->Muted());
    QVERIFY(!gate->MutedUntil().isValid());
    QVERIFY(rig.Poll(Roster({}, {})));
    QVERIFY(rig.Summaries(2));
    QCOMPARE(rig.summaries.last(), QStringLiteral("anna left after 0 min"));
    QCOMPARE(changed.size(), 3);
}

void NotifierTest::settleDampsOnlyTheMessages() {
    NotifyConfig notify = AtOnce();
    notify.settlePolls = 1;
    NotifierRig rig(notify);
    rig.Write("watch.txt", "anna\nbob\n");
    QVERIFY(rig.Start(Roster({}, {"anna", "bob", "cid"})));
    QVERIFY(rig.Summaries(1));
    // anna's connection drops for a poll; bob leaves for good.
    QVERIFY(rig.Poll(Roster({}, {"bob", "cid"})));
    QVERIFY(rig.Poll(Roster({}, {"anna", "cid"})));
    // bob's leave is in the history at once; its message waits a poll.
    QTest::qWait(50);
    QCOMPARE(rig.summaries.size(), 1);
    QCOMPARE(rig.Log().count("Delete user:bob"), 1);
    QVERIFY(rig.Poll(Roster({}, {"anna", "cid"})));
    QVERIFY(rig.Summaries(2));
    QCOMPARE(rig.summaries.last(), QStringLiteral("bob left after at least 0 min"));
    QTest::qWait(50);
    QCOMPARE(rig.summaries.size(), 2);
    // Every change is in the history when it happened.
    const QByteArray log = rig.Log();
    QCOMPARE(log.count("Delete user:anna"), 1);
    QCOMPARE(log.count("New user:anna"), 2);
    QCOMPARE(log.count("Delete user:bob"), 1);
}

QTEST_GUILESS_MAIN(NotifierTest)
#include "NotifierTest.moc"
