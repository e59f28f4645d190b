#include "monitor/MonitorFixture.h"

#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <vector>

using kevrola::Monitor;
using kevrola::PollLines;
using kevrola::StringList;
using kevrola::test::MonitorRig;
using kevrola::test::ReadFile;
using kevrola::test::Roster;
using kevrola::test::Step;
using kevrola::test::TestHttpServer;

class MonitorTest : public QObject {
    Q_OBJECT

private slots:
    void stepsRunInOrder();
    void startupDeletesAnOldStatusFileAndCreatesTheLog();
    void serverGoneAtStartup();
    void serverGoneAtALaterProbe();
    void overlappingTicksAreSkipped();
    void ticksWaitWhileAFailureIsHandled();
    void failedPollsKeepTheTables_data();
    void failedPollsKeepTheTables();
    void initialPollRetriedUntilItCompletes();
    void repeatedBodies_data();
    void repeatedBodies();
    void unwritableLogKeepsPollingAndCatchesUp();
};

void MonitorTest::stepsRunInOrder() {
    MonitorRig rig;
    rig.server.SetStatusBody(Roster({"g1"}, {"Ann"}));
    QList<Monitor::Step> steps;
    connect(rig.monitor.get(), &Monitor::stepStarted, this, [&](Monitor::Step s) { steps << s; });
    QSignalSpy periodic(rig.monitor.get(), &Monitor::periodicPollCompleted);
    rig.monitor->Start();
    QVERIFY(periodic.wait(5000));

    using S = Monitor::Step;
    const QList<S> expected{
        S::DeleteStatusFile, S::Probe,         S::Download,   S::LoadStatus,
        S::LogChanges,       S::CommitRosters, S::Probe,      S::DeleteStatusFile,
        S::Download,         S::LoadStatus,    S::LogChanges, S::CommitRosters};
    QCOMPARE(steps.mid(0, expected.size()), expected);
    const QList<QByteArray> requests = rig.server.Requests();
    QVERIFY(requests.size() >= 4);
    QVERIFY(requests[0].startsWith("HEAD /status/server.dat HTTP/1.0\r\n"));
    QVERIFY(requests[1].startsWith("GET /status/server.dat HTTP/1.0\r\n"));
    QVERIFY(requests[2].startsWith("HEAD "));
    QVERIFY(requests[3].startsWith("GET "));
    QCOMPARE(periodic.first().first().toBool(), false); // nothing changed since the first poll
    QCOMPARE(rig.Log(), QByteArray("D[T] New game:g1\r\nD[T] New user:Ann\r\n"));
}

void MonitorTest::startupDeletesAnOldStatusFileAndCreatesTheLog() {
    MonitorRig rig;
    QFile old(rig.File("server.dat"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("[GAMES]\r\n[USERS]\r\n1,stale\r\n");
    old.close();
    rig.server.SetResponder([](const QByteArray& request) {
        // Only the start-up check answers; the polls stall.
        return request.startsWith("HEAD ") ? Step::Respond(TestHttpServer::HttpAnswer(200, {}))
                                           : Step::Stall();
    });
    QSignalSpy started(rig.monitor.get(), &Monitor::startupFinished);
    rig.monitor->Start();
    QVERIFY(!QFile::exists(rig.File("server.dat")));
    QVERIFY(started.wait(5000));
    QVERIFY(QFile::exists(rig.File("log.txt")));
    QCOMPARE(rig.Log(), QByteArray());
}

void MonitorTest::serverGoneAtStartup() {
    MonitorRig rig;
    rig.server.Close();
    QSignalSpy notFound(rig.monitor.get(), &Monitor::serverNotFound);
    QSignalSpy started(rig.monitor.get(), &Monitor::startupFinished);
    rig.monitor->Start();
    QVERIFY(notFound.wait(5000));
    QVERIFY(!notFound.first().first().toString().isEmpty());
    // Start-up ends in one of the two signals; with both timers stopped no
    // poll can follow.
    QCOMPARE(started.size(), 0);
    QVERIFY(!QFile::exists(rig.File("log.txt")));
    QVERIFY(!rig.monitor->Timer1->isActive());
    QVERIFY(!rig.monitor->Timer2->isActive());
}

void MonitorTest::serverGoneAtALaterProbe() {
    MonitorRig rig;
    rig.server.SetStatusBody(Roster({}, {"Ann"}));
    QSignalSpy initial(rig.monitor.get(), &Monitor::initialPollCompleted);
    QSignalSpy notFound(rig.monitor.get(), &Monitor::serverNotFound);
    QSignalSpy failed(rig.monitor.get(), &Monitor::pollFailed);
    rig.monitor->Start();
    QVERIFY(initial.wait(5000));
    rig.server.Close();
    QVERIFY(notFound.wait(5000));
    QCOMPARE(failed.size(), 0);
}

void MonitorTest::overlappingTicksAreSkipped() {
    // The initial poll's timer ticks every 20 ms while its download stalls for 600 ms.
    MonitorRig rig(60000, 20, 600);
    rig.server.Enqueue(Step::Respond(TestHttpServer::HttpAnswer(200, {})));
    rig.server.Enqueue(Step::Stall());
    rig.server.SetStatusBody(Roster({}, {"Ann"}));
    QSignalSpy failed(rig.monitor.get(), &Monitor::pollFailed);
    QSignalSpy initial(rig.monitor.get(), &Monitor::initialPollCompleted);
    rig.monitor->Start();
    QVERIFY(failed.wait(5000));
    QCOMPARE(rig.server.ConnectionCount(), 2); // the check and the one stalled download
    QVERIFY(failed.first().first().toString().contains(QLatin1String("time"), Qt::CaseInsensitive));
    QVERIFY(initial.wait(5000));
    QCOMPARE(initial.size(), 1);
}

void MonitorTest::ticksWaitWhileAFailureIsHandled() {
    MonitorRig rig(60000, 20);
    rig.server.Enqueue(Step::Respond(TestHttpServer::HttpAnswer(200, {})));
    rig.server.Enqueue(Step::ResetAfter({}));
    rig.server.SetStatusBody(Roster({}, {"Ann"}));
    int connectionsDuringError = -1;
    connect(rig.monitor.get(), &Monitor::pollFailed, this, [&] {
        // As a modal message box would: a nested loop that keeps timers
        // running, held until the initial poll's timer has ticked a few times.
        const int before = rig.server.ConnectionCount();
        QEventLoop loop;
        int ticks = 0;
        const auto counting = connect(rig.monitor->Timer2, &QTimer::timeout, &loop, [&] {
            if (++ticks == 5)
                loop.quit();
        });
        loop.exec();
        disconnect(counting);
        connectionsDuringError = rig.server.ConnectionCount() - before;
    });
    QSignalSpy initial(rig.monitor.get(), &Monitor::initialPollCompleted);
    rig.monitor->Start();
    QVERIFY(initial.wait(5000));
    QCOMPARE(connectionsDuringError, 0);
}

namespace {
// Well above the good rosters of the tests, far below what a poll may take.
constexpr qint64 MaxStatusBytesOfTest = 4096;
} // namespace

void MonitorTest::failedPollsKeepTheTables_data() {
    QTest::addColumn<Step>("bad");
    QTest::addColumn<QString>("message");
    // What server.dat holds after the bad poll; null: there is none.
    QTest::addColumn<QByteArray>("stored");
    const QByteArray cutShort =
        "HTTP/1.0 200 OK\r\nContent-Length: 500\r\n\r\n[GAMES]\r\n[USERS]\r\n";
    // No Content-Length: the limit shows only as the body passes it.
    const QByteArray tooLong =
        "HTTP/1.0 200 OK\r\n\r\n[GAMES]\r\n[USERS]\r\n" + QByteArray(MaxStatusBytesOfTest, 'x');
    QTest::newRow("reset before the header") << Step::ResetAfter({}) << "" << QByteArray();
    QTest::newRow("cut short") << Step::Respond(cutShort) << "cut short"
                               << QByteArray("[GAMES]\r\n[USERS]\r\n");
    QTest::newRow("past the limit") << Step::Respond(tooLong) << "limit" << QByteArray();
    QTest::newRow("garbage") << Step::Respond("SSH-2.0-hello\r\n\r\n") << "HTTP" << QByteArray();
    QTest::newRow("404 page") << Step::Respond(
                                     TestHttpServer::HttpAnswer(404, "<h1>Not found</h1>"))
                              << "List index out of bounds (-1)"
                              << QByteArray("<h1>Not found</h1>");
    QTest::newRow("no games header")
        << Step::Respond(TestHttpServer::HttpAnswer(200, "[USERS]\r\n1,Zed\r\n"))
        << "List index out of bounds (-1)" << QByteArray("[USERS]\r\n1,Zed\r\n");
}

void MonitorTest::failedPollsKeepTheTables() {
    QFETCH(Step, bad);
    QFETCH(QString, message);
    QFETCH(QByteArray, stored);
    MonitorRig rig(150, 20, 2000, MaxStatusBytesOfTest);
    // A good download, the bad one, then good ones with real changes.
    int downloads = 0;
    rig.server.SetResponder([&](const QByteArray& request) {
        if (request.startsWith("HEAD "))
            return Step::Respond(TestHttpServer::HttpAnswer(200, {}));
        switch (downloads++) {
        case 0:
            return Step::Respond(TestHttpServer::HttpAnswer(200, Roster({"g1"}, {"Ann", "Bob"})));
        case 1:
            return bad;
        default:
            return Step::Respond(TestHttpServer::HttpAnswer(200, Roster({"g1"}, {"Bob", "Cid"})));
        }
    });

    QSignalSpy failed(rig.monitor.get(), &Monitor::pollFailed);
    QSignalSpy periodic(rig.monitor.get(), &Monitor::periodicPollCompleted);
    rig.monitor->Start();
    QVERIFY(failed.wait(5000));
    QVERIFY2(failed.first().first().toString().contains(message, Qt::CaseInsensitive),
             qPrintable(failed.first().first().toString()));
    // What arrived stays, unless it is of no use; the file of the poll before is gone.
    QCOMPARE(QFile::exists(rig.File("server.dat")), !stored.isNull());
    if (!stored.isNull())
        QCOMPARE(ReadFile(rig.File("server.dat")), stored);
    const auto& state = rig.monitor->State();
    QCOMPARE(state.Users, (kevrola::NameTable{"Ann", "Bob"}));
    QCOMPARE(state.UserCount, 2);
    QCOMPARE(state.Games, kevrola::NameTable{"g1"});

    // The next good poll logs exactly the real changes against the last good one.
    QVERIFY(periodic.wait(5000));
    QCOMPARE(rig.Log(), QByteArray("D[T] New game:g1\r\nD[T] New user:Ann\r\nD[T] New user:Bob\r\n"
                                   "D[T] New user:Cid\r\nD[T] Delete user:Ann\r\n"));
}

// A body whose tables are the committed ones is known unchanged without a comparison of the
// tables; everything else must still be read and compared as if no poll had come before.
void MonitorTest::repeatedBodies_data() {
    QTest::addColumn<QList<QByteArray>>("bodies"); // one per download, the last one repeated
    // Of each download's poll, the repeat of the last body included: i initial, p periodic,
    // f failed.
    QTest::addColumn<QString>("outcomes");
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QStringList>("users"); // committed after the repeat
    const QByteArray ann = Roster({}, {"Ann", "Bob"});
    const QStringList annBob{"Ann", "Bob"};
    const QByteArray annLines = "D[T] New user:Ann\r\nD[T] New user:Bob\r\n";
    const QByteArray broken = "<h1>Not found</h1>";
    QTest::newRow("unchanged") << QList<QByteArray>{ann} << "ip" << annLines << annBob;
    QTest::newRow("back after a failed poll")
        << QList<QByteArray>{ann, broken, ann} << "ifpp" << annLines << annBob;
    QTest::newRow("a failing body fails again")
        << QList<QByteArray>{ann, broken} << "iff" << annLines << annBob;
    QTest::newRow("same length, one byte changed")
        << QList<QByteArray>{ann, Roster({}, {"Ann", "Bod"})} << "ipp"
        << annLines + "D[T] New user:Bod\r\nD[T] Delete user:Bob\r\n"
        << QStringList{"Ann", "Bod"};
    // The same length and the same 64-bit stream hash as the first body, which until now was
    // taken as proof of the same bytes: the eight bytes after Aaa's line make up for the name.
    const QByteArray hashed = "demo status  \r\n[GAMES]\r\n[USERS]\r\n7,Ann\r\naaaaaaaa,Bob\r\n";
    const QByteArray collides = "demo status  \r\n[GAMES]\r\n[USERS]\r\n7,Aaa\r\n"
                                "\x64\x56\xf1\x23\x64\x56\xf1\x23,Bob\r\n";
    QTest::newRow("made to collide with the last body's hash")
        << QList<QByteArray>{hashed, collides} << "ipp"
        << annLines + "D[T] New user:Aaa\r\nD[T] Delete user:Ann\r\n"
        << QStringList{"Aaa", "Bob"};
    QTest::newRow("back to the body before last")
        << QList<QByteArray>{ann, Roster({}, {"Ann"}), ann} << "ippp"
        << annLines + "D[T] Delete user:Bob\r\nD[T] New user:Bob\r\n"
        << annBob;
}

void MonitorTest::repeatedBodies() {
    QFETCH(QList<QByteArray>, bodies);
    QFETCH(QString, outcomes);
    QFETCH(QByteArray, log);
    QFETCH(QStringList, users);
    // The periodic polls start once the initial one has completed: with both timers short, a
    // slow start-up (under Wine, say) lets the periodic one win, and the bodies then come in
    // another order of outcomes.
    MonitorRig rig(60000, 20);
    qsizetype downloads = 0;
    rig.server.SetResponder([&](const QByteArray& request) {
        if (request.startsWith("HEAD "))
            return Step::Respond(TestHttpServer::HttpAnswer(200, {}));
        const QByteArray& body = bodies[std::min(downloads++, bodies.size() - 1)];
        return Step::Respond(TestHttpServer::HttpAnswer(200, body));
    });
    QString seen;
    std::shared_ptr<const PollLines> polled;
    connect(rig.monitor.get(), &Monitor::pollLinesReady, this,
            [&](const std::shared_ptr<const PollLines>& poll) { polled = poll; });
    // Taken as the repeat completes, before another poll can start.
    std::size_t lines = 99, newUsers = 99, goneUsers = 99;
    QStringList committed;
    bool changed = true, lastChanged = true;
    auto record = [&](QChar outcome) {
        seen += outcome;
        if (seen.size() == outcomes.size()) {
            // The next poll would remove server.dat and make it anew while the test reads it.
            rig.monitor->Timer1->stop();
            lastChanged = changed;
            lines = polled ? polled->lines.Count() : 99;
            newUsers = rig.monitor->LastChanges().newUsers.size();
            goneUsers = rig.monitor->LastChanges().goneUsers.size();
            for (const auto& name : rig.monitor->State().Users)
                committed << QString::fromStdString(std::string(name));
        }
    };
    connect(rig.monitor.get(), &Monitor::initialPollCompleted, this, [&] {
        record('i');
        rig.monitor->Timer1->start(100);
    });
    connect(rig.monitor.get(), &Monitor::pollFailed, this, [&] { record('f'); });
    connect(rig.monitor.get(), &Monitor::periodicPollCompleted, this, [&](bool c) {
        changed = c;
        record('p');
    });
    rig.monitor->Start();
    QTRY_VERIFY_WITH_TIMEOUT(seen.size() >= outcomes.size(), 10000);
    QCOMPARE(seen.left(outcomes.size()), outcomes);
    QCOMPARE(committed, users);
    QCOMPARE(rig.Log().left(log.size()), log);
    if (outcomes.endsWith('p')) {
        // The repeat of the last body changed nothing and said so.
        QVERIFY(!lastChanged);
        QCOMPARE(lines, std::size_t(0));
        QCOMPARE(newUsers, std::size_t(0));
        QCOMPARE(goneUsers, std::size_t(0));
    }
    QCOMPARE(ReadFile(rig.File("server.dat")), bodies.last());
}

void MonitorTest::initialPollRetriedUntilItCompletes() {
    MonitorRig rig(60000, 20);
    rig.server.Enqueue(Step::Respond(TestHttpServer::HttpAnswer(200, {})));
    rig.server.Enqueue(Step::ResetAfter({}));
    rig.server.Enqueue(Step::ResetAfter("HTTP/1.0 200 OK\r\n"));
    rig.server.SetStatusBody(Roster({}, {"Ann"}));
    QSignalSpy failed(rig.monitor.get(), &Monitor::pollFailed);
    QSignalSpy initial(rig.monitor.get(), &Monitor::initialPollCompleted);
    rig.monitor->Start();
    QVERIFY(initial.wait(5000));
    QCOMPARE(failed.size(), 2);
    // With its timer stopped the initial poll cannot come again.
    QVERIFY(!rig.monitor->Timer2->isActive());
    QCOMPARE(initial.size(), 1);
    QCOMPARE(rig.server.ConnectionCount(), 4);
    QCOMPARE(rig.Log(), QByteArray("D[T] New user:Ann\r\n"));
}

void MonitorTest::unwritableLogKeepsPollingAndCatchesUp() {
    MonitorRig rig(100, 20);
    QByteArray roster = Roster({}, {"Ann"});
    rig.server.SetResponder([&roster](const QByteArray& request) {
        return Step::Respond(
            TestHttpServer::HttpAnswer(200, request.startsWith("HEAD ") ? QByteArray() : roster));
    });
    QSignalSpy initial(rig.monitor.get(), &Monitor::initialPollCompleted);
    QSignalSpy writeFailed(rig.monitor.get(), &Monitor::historyWriteFailed);
    QSignalSpy periodic(rig.monitor.get(), &Monitor::periodicPollCompleted);
    std::vector<std::shared_ptr<const PollLines>> polls;
    connect(rig.monitor.get(), &Monitor::pollLinesReady, this,
            [&](const std::shared_ptr<const PollLines>& poll) { polls.push_back(poll); });
    rig.monitor->Start();
    QVERIFY(initial.wait(5000));

    // Two completed polls after a change make sure one of them fetched it.
    auto servePolled = [&](const QByteArray& next) {
        roster = next;
        const qsizetype seen = periodic.size();
        QTRY_VERIFY_WITH_TIMEOUT(periodic.size() >= seen + 2, 5000);
    };
    QVERIFY(QFile::rename(rig.File("log.txt"), rig.File("log.saved")));
    QVERIFY(QDir(rig.dir.path()).mkdir(QStringLiteral("log.txt")));
    servePolled(Roster({}, {"Ann", "Bob"}));
    QVERIFY(!writeFailed.isEmpty());
    QVERIFY(writeFailed.first().first().toString().contains(QLatin1String("log.txt")));
    servePolled(Roster({}, {"Bob"}));

    QVERIFY(QDir(rig.dir.path()).rmdir(QStringLiteral("log.txt")));
    QVERIFY(QFile::rename(rig.File("log.saved"), rig.File("log.txt")));
    servePolled(Roster({}, {"Bob", "Cid"}));
    servePolled(Roster({}, {"Bob", "Cid"}));
    QCOMPARE(rig.Log(), QByteArray("D[T] New user:Ann\r\nD[T] New user:Bob\r\n"
                                   "D[T] Delete user:Ann\r\nD[T] New user:Cid\r\n"));

    // What the polls said they wrote, where they said, is the log; and each
    // poll's own lines, written or not, are each line of it once.
    QByteArray written, own;
    auto add = [](QByteArray& to, const kevrola::LineList& lines) {
        for (const std::string& line : lines.ToVector())
            to += QByteArray(line.data(), qsizetype(line.size())) + "\r\n";
    };
    for (const auto& poll : polls) {
        add(own, poll->lines);
        if (!poll->written) {
            QCOMPARE(poll->writtenAt, -1LL);
            QVERIFY(poll->queued.Empty());
            continue;
        }
        if (!poll->queued.Empty() || !poll->lines.Empty())
            QCOMPARE(poll->writtenAt, qint64(written.size()));
        add(written, kevrola::LineList(poll->queued));
        add(written, poll->lines);
    }
    QCOMPARE(written, rig.Log());
    QCOMPARE(own, rig.Log());
}

QTEST_GUILESS_MAIN(MonitorTest)
#include "MonitorTest.moc"
