#include "monitor/MonitorFixture.h"
#include "support/FileSizeLimit.h"
#include "support/SmallTmpfs.h"

#include <QDir>

using kevrola::Monitor;
using kevrola::NameTable;
using kevrola::test::MonitorRig;
using kevrola::test::PollingRig;
using kevrola::test::Roster;
using kevrola::test::Step;
using kevrola::test::TestHttpServer;

// Faults met in long unattended runs: a server that misbehaves in every way,
// files and folders that go away under the program, a full disk.
class FaultTest : public QObject {
    Q_OBJECT

private slots:
    void misbehavingServerThenHealthyAgain();
    void statusFileThatCannotBeCreated();
    void dataFolderRemovedWhileRunning();
    void fullDiskLosesNoLine();
    void floodingServerFailsThePoll();
    void fullDiskWhileDownloading();
    void unwritableLogDropsItsOldestLines();
};

void FaultTest::misbehavingServerThenHealthyAgain() {
    // The time-out leaves room for a 10 MB body on a loaded machine.
    MonitorRig rig(30, 20, 3000);
    const QByteArray head = TestHttpServer::HttpAnswer(200, {});
    const QByteArray hugeHeader =
        "HTTP/1.0 200 OK\r\nX-Filler: " + QByteArray(70 * 1024, 'x') + "\r\n\r\n";
    const QByteArray tenMegabytes = TestHttpServer::HttpAnswer(200, QByteArray(10 << 20, 'z'));
    const QByteArray cutShort =
        "HTTP/1.0 200 OK\r\nContent-Length: 4000\r\n\r\n" + Roster({"g1"}, {"Ann"});

    // What the downloads get, in order: a good roster, then every kind of bad
    // answer, then a good roster with real changes. The first bad download
    // finds the server gone between the check and the download and never
    // reaches it.
    const QList<Step> downloads{
        Step::Respond(TestHttpServer::HttpAnswer(200, Roster({"g1"}, {"Ann", "Bob"}))),
        Step::Stall(),
        Step::Respond("220 mail.example ESMTP\r\n\r\n"),
        Step::Respond(cutShort),
        Step::Respond(TestHttpServer::HttpAnswer(404, "<html>Not Found</html>")),
        Step::Respond(hugeHeader),
        Step::Respond(tenMegabytes),
        Step::ResetAfter("HTTP/1.0 200 OK\r\n\r\n[GAMES]\r\n"),
    };
    const QStringList messages{"refused",
                               "timed out",
                               "not an HTTP answer",
                               "cut short",
                               "List index out of bounds (-1)",
                               "header larger",
                               "List index out of bounds (-1)",
                               "reset"};
    int served = 0;
    rig.server.SetResponder([&](const QByteArray& request) {
        if (request.startsWith("HEAD "))
            return Step::Respond(head);
        if (served < downloads.size())
            return downloads[served++];
        return Step::Respond(TestHttpServer::HttpAnswer(200, Roster({"g1"}, {"Bob", "Cid"})));
    });
    const quint16 port = rig.server.Port();
    int downloadSteps = 0;
    connect(rig.monitor.get(), &Monitor::stepStarted, this, [&](Monitor::Step step) {
        if (step == Monitor::Step::Download && ++downloadSteps == 2)
            rig.server.Close();
    });
    QStringList failures;
    connect(rig.monitor.get(), &Monitor::pollFailed, this, [&](const QString& message) {
        failures << message;
        if (!rig.server.IsListening())
            QVERIFY(rig.server.Listen(port));
        // Every failed poll keeps the last good tables.
        QCOMPARE(rig.monitor->State().Users, (NameTable{"Ann", "Bob"}));
    });
    QSignalSpy notFound(rig.monitor.get(), &Monitor::serverNotFound);
    rig.monitor->Start();
    QTRY_VERIFY_WITH_TIMEOUT(rig.Log().contains("Cid") || !notFound.isEmpty(), 60000);

    QCOMPARE(notFound.size(), 0);
    QCOMPARE(failures.size(), messages.size());
    for (int i = 0; i < messages.size(); ++i)
        QVERIFY2(failures[i].contains(messages[i], Qt::CaseInsensitive),
                 qPrintable(QStringLiteral("%1: %2").arg(i).arg(failures[i])));
    // The log is written on the poll's thread, the tables committed after it.
    QTRY_COMPARE(rig.monitor->State().Users, (NameTable{"Bob", "Cid"}));
    // No mass "Delete user" from a cut-short roster: only the real changes.
    QCOMPARE(rig.Log(), QByteArray("D[T] New game:g1\r\nD[T] New user:Ann\r\nD[T] New user:Bob\r\n"
                                   "D[T] New user:Cid\r\nD[T] Delete user:Ann\r\n"));
}

void FaultTest::statusFileThatCannotBeCreated() {
    PollingRig rig(40, 20);
    QVERIFY(rig.Run(Roster({}, {"Ann"})));
    auto& failed = rig.failed;

    QVERIFY(QFile::remove(rig.File("server.dat")));
    QVERIFY(QDir(rig.dir.path()).mkdir(QStringLiteral("server.dat")));
    QVERIFY(failed.wait(5000));
    QVERIFY2(failed.first().first().toString().contains(QLatin1String("server.dat")),
             qPrintable(failed.first().first().toString()));
    QVERIFY(QDir(rig.dir.path()).rmdir(QStringLiteral("server.dat")));
    const qsizetype before = rig.periodic.size();
    QTRY_VERIFY_WITH_TIMEOUT(rig.periodic.size() > before, 5000);
    QCOMPARE(rig.monitor->State().Users, NameTable{"Ann"});
}

void FaultTest::dataFolderRemovedWhileRunning() {
    PollingRig rig(40, 20);
    QVERIFY(rig.Run(Roster({}, {"Ann"})));
    auto& failed = rig.failed;
#if defined(Q_OS_WIN)
    // Windows keeps a folder that the monitor holds open: its files go, the folder stays, and
    // the history goes on in it.
    QVERIFY(!QDir(rig.dir.path()).removeRecursively());
    QVERIFY(QDir(rig.dir.path()).exists());
    rig.server.SetStatusBody(Roster({}, {"Bob"}));
    QTRY_VERIFY_WITH_TIMEOUT(rig.Log().contains("Delete user:Ann"), 5000);
    QVERIFY2(rig.Log().endsWith("D[T] New user:Bob\r\nD[T] Delete user:Ann\r\n"), rig.Log());
    return;
#endif

    QVERIFY(QDir(rig.dir.path()).removeRecursively());
    QTRY_VERIFY_WITH_TIMEOUT(failed.size() >= 3, 5000);
    for (const auto& args : failed)
        QVERIFY2(args.first().toString().contains(QLatin1String("server.dat")),
                 qPrintable(args.first().toString()));

    // Put back, the folder works again and the history goes on.
    QVERIFY(QDir().mkpath(rig.dir.path()));
    rig.server.SetStatusBody(Roster({}, {"Bob"}));
    QTRY_VERIFY_WITH_TIMEOUT(rig.Log().contains("Delete user:Ann"), 5000);
    QCOMPARE(rig.Log(), QByteArray("D[T] New user:Bob\r\nD[T] Delete user:Ann\r\n"));
}

void FaultTest::fullDiskLosesNoLine() {
#if defined(_WIN32)
    QSKIP("needs a file-size limit");
#else
    MonitorRig rig(40, 20);
    QByteArray roster = Roster({}, {"Ann"});
    rig.server.SetResponder([&roster](const QByteArray& request) {
        return Step::Respond(
            TestHttpServer::HttpAnswer(200, request.startsWith("HEAD ") ? QByteArray() : roster));
    });
    QSignalSpy initial(rig.monitor.get(), &Monitor::initialPollCompleted);
    QSignalSpy writeFailed(rig.monitor.get(), &Monitor::historyWriteFailed);
    QSignalSpy periodic(rig.monitor.get(), &Monitor::periodicPollCompleted);
    rig.monitor->Start();
    QVERIFY(initial.wait(5000));
    const QByteArray before = rig.Log();

    {
        // Room for a few bytes only: a write stops part way, as on a full disk.
        const kevrola::test::FileSizeLimit limit(static_cast<unsigned long long>(before.size()) +
                                                 8);
        QVERIFY(limit.Active());
        // The status file of the next poll must still fit: keep it under the limit.
        roster = "[GAMES]\r\n[USERS]\r\n1,Bob";
        QTRY_VERIFY_WITH_TIMEOUT(writeFailed.size() >= 2, 5000);
        QCOMPARE(rig.Log(), before);
    }

    const qsizetype seen = periodic.size();
    QTRY_VERIFY_WITH_TIMEOUT(periodic.size() >= seen + 2, 5000);
    QCOMPARE(rig.Log(), before + "D[T] New user:Bob\r\nD[T] Delete user:Ann\r\n");
#endif
}

namespace {

// Answers every check, and every download with what `roster` holds at that moment; with
// `flood` set, a download never ends.
void ServeChanging(TestHttpServer& server, const QByteArray& roster, const bool& flood) {
    server.SetResponder([&roster, &flood](const QByteArray& request) {
        if (request.startsWith("HEAD "))
            return Step::Respond(TestHttpServer::HttpAnswer(200, {}));
        if (flood)
            return Step::Endless("HTTP/1.0 200 OK\r\n\r\n[GAMES]\r\n[USERS]\r\n");
        return Step::Respond(TestHttpServer::HttpAnswer(200, roster));
    });
}

// Every message a failed poll brings must say what happened to which file.
void CheckFailures(const QSignalSpy& failed, const QStringList& mentions) {
    QVERIFY(!failed.isEmpty());
    for (const auto& args : failed) {
        for (const QString& mention : mentions)
            QVERIFY2(
                args.first().toString().contains(mention),
                qPrintable(
                    QStringLiteral("\"%1\" lacks \"%2\"").arg(args.first().toString(), mention)));
    }
}

} // namespace

// A server that streams without end fails the poll at the limit: nothing of the flood stays
// on disk, the tables keep the last good poll, and the next good one is compared with them.
void FaultTest::floodingServerFailsThePoll() {
    MonitorRig rig(40, 20, 30000, 1024 * 1024);
    QByteArray roster = Roster({}, {"Ann"});
    bool flood = false;
    ServeChanging(rig.server, roster, flood);
    QSignalSpy initial(rig.monitor.get(), &Monitor::initialPollCompleted);
    QSignalSpy failed(rig.monitor.get(), &Monitor::pollFailed);
    QSignalSpy periodic(rig.monitor.get(), &Monitor::periodicPollCompleted);
    rig.monitor->Start();
    QVERIFY(initial.wait(5000));
    const QByteArray before = rig.Log();

    flood = true;
    bool fileLeft = false;
    connect(rig.monitor.get(), &Monitor::pollFailed, this, [&] {
        fileLeft = fileLeft || QFile::exists(rig.File("server.dat"));
        QCOMPARE(rig.monitor->State().Users, NameTable{"Ann"});
    });
    // Well before the request's time-out: only the limit can end these polls.
    QTRY_VERIFY_WITH_TIMEOUT(failed.size() >= 2, 20000);
    CheckFailures(failed, {QStringLiteral("limit of 1 MiB (1048576 bytes)"),
                           rig.server.Address(QStringLiteral("/status/server.dat")),
                           QStringLiteral("\"%1\" was removed")
                               .arg(QDir::toNativeSeparators(rig.File("server.dat")))});
    QVERIFY(!fileLeft);
    QCOMPARE(rig.Log(), before);

    flood = false;
    roster = Roster({}, {"Bob"});
    const qsizetype seen = periodic.size();
    QTRY_VERIFY_WITH_TIMEOUT(periodic.size() > seen, 5000);
    QCOMPARE(rig.Log(), before + "D[T] New user:Bob\r\nD[T] Delete user:Ann\r\n");
}

// The data folder on a disk too small for the status file: the poll fails with the system's
// reason, the partial file goes and gives its room back, and the history goes on.
void FaultTest::fullDiskWhileDownloading() {
    MonitorRig rig(40, 20);
    const kevrola::test::SmallTmpfs disk(rig.dir.path().toStdString(), 256 * 1024);
    if (!disk.Active())
        QSKIP(disk.Reason().c_str());
    QByteArray roster = Roster({}, {"Ann"});
    const bool flood = false;
    ServeChanging(rig.server, roster, flood);
    QSignalSpy initial(rig.monitor.get(), &Monitor::initialPollCompleted);
    QSignalSpy failed(rig.monitor.get(), &Monitor::pollFailed);
    QSignalSpy periodic(rig.monitor.get(), &Monitor::periodicPollCompleted);
    rig.monitor->Start();
    QVERIFY(initial.wait(5000));
    const QByteArray before = rig.Log();
    QVERIFY(!before.isEmpty());

    // A roster of over a MiB: well within the size limit, but several times the disk.
    QList<QByteArray> crowd;
    for (int i = 0; i < 100000; ++i)
        crowd << "player" + QByteArray::number(i);
    roster = Roster({}, crowd);
    QVERIFY(roster.size() > 1024 * 1024);
    bool fileLeft = false;
    connect(rig.monitor.get(), &Monitor::pollFailed, this, [&] {
        fileLeft = fileLeft || QFile::exists(rig.File("server.dat"));
        QCOMPARE(rig.monitor->State().Users, NameTable{"Ann"});
    });
    QTRY_VERIFY_WITH_TIMEOUT(failed.size() >= 2, 10000);
    CheckFailures(failed,
                  {QStringLiteral("cannot write body file \"%1\"").arg(rig.File("server.dat")),
                   QStringLiteral("No space left on device"), QStringLiteral("was removed")});
    QVERIFY(!fileLeft);
    QCOMPARE(rig.Log(), before);

    roster = Roster({}, {"Bob"});
    const qsizetype seen = periodic.size();
    QTRY_VERIFY_WITH_TIMEOUT(periodic.size() > seen, 5000);
    QCOMPARE(rig.Log(), before + "D[T] New user:Bob\r\nD[T] Delete user:Ann\r\n");
}

// A log that cannot be written while the server changes at every poll: the queue keeps to its
// cap, each poll that drops lines says how many, and the newest reach the log once it is back.
void FaultTest::unwritableLogDropsItsOldestLines() {
    MonitorRig rig(40, 20);
    QVERIFY(QDir(rig.dir.path()).mkdir(QStringLiteral("log.txt")));
    // "D[T] New user:u1\r\n" and its like are 18 bytes: room for a handful.
    rig.monitor->Log().SetMaxPendingBytes(100);
    int served = 0;
    rig.server.SetResponder([&served](const QByteArray& request) {
        if (request.startsWith("HEAD "))
            return Step::Respond(TestHttpServer::HttpAnswer(200, {}));
        const QByteArray user = "u" + QByteArray::number(++served);
        return Step::Respond(TestHttpServer::HttpAnswer(200, Roster({}, {user})));
    });
    QSignalSpy dropped(rig.monitor.get(), &Monitor::historyLinesDropped);
    rig.monitor->Start();
    QTRY_VERIFY_WITH_TIMEOUT(dropped.size() >= 2, 10000);
    qint64 lost = 0;
    for (const auto& args : dropped) {
        lost += args.at(0).toLongLong();
        QVERIFY2(args.at(1).toString().contains(QLatin1String("dropped")) &&
                     args.at(1).toString().contains(QDir::toNativeSeparators(rig.File("log.txt"))),
                 qPrintable(args.at(1).toString()));
    }
    QVERIFY(lost > 0);
    QVERIFY(rig.monitor->Log().PendingCount() <= 100 / 18);

    QVERIFY(QDir(rig.dir.path()).rmdir(QStringLiteral("log.txt")));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.Log().isEmpty(), 5000);
    // What came through is whole lines, the newest of the queue, in order.
    const QList<QByteArray> lines = rig.Log().split('\n');
    QVERIFY(lines.size() >= 2);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        QVERIFY2(lines[i].startsWith("D[T] ") && lines[i].endsWith('\r'), lines[i].constData());
    QVERIFY(!rig.Log().contains("New user:u1\r"));
}

QTEST_GUILESS_MAIN(FaultTest)
#include "FaultTest.moc"
