#include "monitor/SessionsFile.h"

#include "core/ActivityRecord.h"
#include "monitor/MonitorFixture.h"
#include "monitor/Presence.h"
#include "monitor/SessionsReader.h"
#include "monitor/WatchFile.h"

#include <QFileInfo>
#include <memory>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

using kevrola::Monitor;
using kevrola::Presence;
using kevrola::SessionsFile;
using kevrola::SessionsReader;
using kevrola::WatchFile;
using kevrola::test::MonitorRig;
using kevrola::test::ReadFile;
using kevrola::test::Roster;

// What "sessions.csv" gets through real polls: arrivals and departures of
// watched users only, "unknown" where the record stops knowing, and what a
// killed run left open closed by the next.
class SessionsFileTest : public QObject {
    Q_OBJECT

private slots:
    void linesOfAScript_data();
    void linesOfAScript();
    void aKilledRunIsClosedByTheNext();
    void aFileThatCannotBeWrittenLosesNothing();
    void somethingPlantedInItsPlace_data();
    void somethingPlantedInItsPlace();
};

namespace {

constexpr qint64 T0 = 1797480000; // 2026-12-17T04:00:00Z

// The monitor of `rig` with a watch list read again after each poll, as the
// notifier does, and the record after it; each Poll() serves a roster a
// minute after the one before.
struct SessionsRig {
    explicit SessionsRig(MonitorRig& rig) : rig(rig), watch(rig.dir.path()) {
        watch.Reload();
        auto reload = [this] { watch.Reload(); };
        QObject::connect(rig.monitor.get(), &Monitor::initialPollCompleted, &watch, reload);
        QObject::connect(rig.monitor.get(), &Monitor::periodicPollCompleted, &watch, reload);
        presence = std::make_unique<Presence>(rig.monitor.get(), &watch);
        presence->SetTimeSource([this] { return now; });
        record = std::make_unique<SessionsFile>(rig.monitor.get(), &watch, presence.get());
        record->SetTimeSource([this] { return now; });
    }

    bool Poll(const QList<QByteArray>& users) {
        now = T0 + 60 * polls++;
        rig.server.SetStatusBody(Roster({}, users));
        if (polls == 1) {
            QSignalSpy initial(rig.monitor.get(), &Monitor::initialPollCompleted);
            rig.monitor->Start();
            return initial.wait(5000);
        }
        QSignalSpy periodic(rig.monitor.get(), &Monitor::periodicPollCompleted);
        rig.monitor->Timer1Timer();
        return periodic.wait(5000);
    }

    MonitorRig& rig;
    WatchFile watch;
    std::unique_ptr<Presence> presence;
    std::unique_ptr<SessionsFile> record;
    qint64 now = 0;
    int polls = 0;
};

// The record's lines after its header, their times as minutes after T0:
// "+1 joined Cid".
QStringList Lines(const QByteArray& file) {
    QStringList lines;
    const QList<QByteArray> all = file.split('\n');
    for (qsizetype i = 1; i < all.size(); ++i) {
        const QByteArray& line = all[i];
        if (line.isEmpty())
            continue;
        const auto time = kevrola::ParseUtcIsoTime(std::string_view(line.constData(), 20));
        const QList<QByteArray> fields = line.mid(21).split(',');
        const qint64 minutes = time ? (*time - T0) / 60 : -9999;
        lines << QStringLiteral("%1%2 %3 %4")
                     .arg(minutes >= 0 ? QStringLiteral("+") : QString())
                     .arg(minutes)
                     .arg(QString::fromUtf8(fields.value(0)), QString::fromUtf8(fields.value(1)));
    }
    return lines;
}

} // namespace

void SessionsFileTest::linesOfAScript_data() {
    // Each step: "poll NAME..." a minute after the last, "watch NAME..." a
    // new watch list, "away" the server out of reach, "end" the run's end.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("arrivals and departures of watched users")
        << QStringList{"watch Ann Cid", "poll Ann Bob", "poll Ann Bob Cid",
                       "poll Bob",      "poll Bob Cid", "poll Bob Cid"}
        << QStringList{"+0 joined \"Ann\"", "+1 joined \"Cid\"", "+2 left \"Ann\"",
                       "+2 left \"Cid\"", "+3 joined \"Cid\""};
    QTest::newRow("the run's end")
        << QStringList{"watch Ann Cid", "poll Ann Cid", "poll Ann Cid", "end", "end"}
        << QStringList{"+0 joined \"Ann\"", "+0 joined \"Cid\"", "+1 unknown \"Ann\"",
                       "+1 unknown \"Cid\""};
    QTest::newRow("the server out of reach")
        << QStringList{"watch Ann", "poll Ann", "poll Ann", "away", "poll Ann", "poll"}
        << QStringList{"+0 joined \"Ann\"", "+1 unknown \"Ann\"", "+2 joined \"Ann\"",
                       "+3 left \"Ann\""};
    QTest::newRow("added to the watch list while on, taken off while on")
        << QStringList{"watch Ann", "poll Ann Bob", "watch Ann Bob", "poll Ann Bob",
                       "watch Bob", "poll Ann Bob", "poll Ann"}
        << QStringList{"+0 joined \"Ann\"", "+1 joined \"Bob\"", "+2 unknown \"Ann\"",
                       "+3 left \"Bob\""};
    QTest::newRow("everyone gone at once, as when the server restarts")
        << QStringList{"watch Ann Bob", "poll Ann Bob Cid", "poll", "poll Bob Cid"}
        << QStringList{"+0 joined \"Ann\"", "+0 joined \"Bob\"", "+1 left \"Ann\"",
                       "+1 left \"Bob\"", "+2 joined \"Bob\""};
    QTest::newRow("nobody watched: no lines, no file")
        << QStringList{"poll Ann", "poll Bob", "end"} << QStringList{};
    QTest::newRow("a name with a quote")
        << QStringList{"watch a\"b", "poll a\"b", "poll"}
        << QStringList{"+0 joined \"a\"\"b\"", "+1 left \"a\"\"b\""};
}

void SessionsFileTest::linesOfAScript() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, lines);
    MonitorRig rig(600000, 20);
    SessionsRig run(rig);
    for (const QString& step : steps) {
        QStringList words = step.split(u' ');
        const QString what = words.takeFirst();
        if (what == QLatin1String("watch")) {
            rig.Write("watch.txt", (words.join(u'\n') + u'\n').toUtf8());
        } else if (what == QLatin1String("poll")) {
            QList<QByteArray> users;
            for (const QString& w : words)
                users << w.toUtf8();
            QVERIFY2(run.Poll(users), qPrintable(step));
        } else if (what == QLatin1String("away")) {
            emit rig.monitor->serverUnreachable(QDateTime::currentDateTime(),
                                                QStringLiteral("gone"));
        } else {
            run.record->EndRun();
        }
    }
    const QByteArray file = ReadFile(run.record->Path());
    QCOMPARE(Lines(file), lines);
    if (!lines.isEmpty())
        QVERIFY(file.startsWith("time,event,name\n"));
    else
        QVERIFY(!QFileInfo::exists(run.record->Path()));
#if defined(Q_OS_UNIX)
    if (!lines.isEmpty())
        QCOMPARE(int(QFileInfo(run.record->Path()).permissions() & 0x0077), 0);
#endif
}

void SessionsFileTest::aKilledRunIsClosedByTheNext() {
    MonitorRig rig(600000, 20);
    rig.Write("watch.txt", "Ann\nBob\nCid\n");
    // The run before was killed: Ann and Bob were on, Cid had left; only
    // Ann's last poll is in lastseen.txt, which is written at every poll.
    rig.Write("sessions.csv", "time,event,name\n"
                              "2026-12-17T03:00:00Z,joined,\"Ann\"\n"
                              "2026-12-17T03:10:00Z,joined,\"Bob\"\n"
                              "2026-12-17T03:10:00Z,joined,\"Cid\"\n"
                              "2026-12-17T03:20:00Z,left,\"Cid\"\n");
    rig.Write("lastseen.txt", "2026-12-17T03:45:00Z 2026-12-17T03:00:00Z exact Ann\n");
    {
        SessionsRig run(rig);
        QCOMPARE(Lines(ReadFile(run.record->Path())).mid(4),
                 QStringList({"-15 unknown \"Ann\"", "-50 unknown \"Bob\""}));
        QVERIFY(run.Poll({"Bob"}));
        QCOMPARE(run.record->OpenSince("Bob"), std::optional<qint64>(T0));
        QVERIFY(!run.record->OpenSince("Ann"));
    }
    // This run ended properly: the next finds nothing open.
    const QByteArray before = ReadFile(rig.File("sessions.csv"));
    QVERIFY(before.endsWith("2026-12-17T04:00:00Z,unknown,\"Bob\"\n"));
    rig.Reconfigure([](kevrola::MonitorConfig&) {});
    SessionsRig next(rig);
    QCOMPARE(ReadFile(rig.File("sessions.csv")), before);
}

void SessionsFileTest::aFileThatCannotBeWrittenLosesNothing() {
    MonitorRig rig(600000, 20);
    rig.Write("watch.txt", "Ann\n");
    // A folder where the file should be: every open fails.
    QVERIFY(QDir(rig.dir.path()).mkdir(QStringLiteral("sessions.csv")));
    SessionsRig run(rig);
    QSignalSpy failed(run.record.get(), &SessionsFile::writeFailed);
    QVERIFY(run.Poll({"Ann"}));
    QVERIFY(run.Poll({}));
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed[0][0].toString().contains(QLatin1String("sessions.csv")),
             qPrintable(failed[0][0].toString()));
    QVERIFY(QDir(rig.File("sessions.csv")).removeRecursively());
    QSignalSpy recorded(run.record.get(), &SessionsFile::recorded);
    QVERIFY(run.Poll({"Ann"}));
    QCOMPARE(Lines(ReadFile(run.record->Path())),
             QStringList({"+0 joined \"Ann\"", "+1 left \"Ann\"", "+2 joined \"Ann\""}));
    QCOMPARE(recorded.size(), 1);
    // A file cut short inside a line keeps that line to itself.
    QFile cut(run.record->Path());
    QVERIFY(cut.open(QIODevice::Append));
    cut.write("2026-12-17T04:0");
    cut.close();
    QVERIFY(run.Poll({}));
    QVERIFY(ReadFile(run.record->Path())
                .endsWith("2026-12-17T04:0\n2026-12-17T04:03:00Z,left,\"Ann\"\n"));
}

void SessionsFileTest::somethingPlantedInItsPlace_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("says");
    QTest::newRow("a pipe") << "pipe"
                            << "not a regular file";
    QTest::newRow("a link to an endless device") << "zero"
                                                 << "symbolic link";
    QTest::newRow("a link to the user's own file") << "precious"
                                                   << "symbolic link";
}

// Neither the writer, which reads the record's end at start, nor a reader
// blocks on a pipe, reads an endless device, or writes through a link.
void SessionsFileTest::somethingPlantedInItsPlace() {
#if !defined(Q_OS_UNIX)
    QSKIP("links and pipes in the data folder are Unix matters");
#else
    QFETCH(QString, kind);
    QFETCH(QString, says);
    MonitorRig rig(600000, 20);
    rig.Write("watch.txt", "Ann\n");
    QTemporaryDir elsewhere;
    const QString precious = QDir(elsewhere.path()).filePath(QStringLiteral("precious"));
    QFile own(precious);
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write("mine\n");
    own.close();
    const QString path = rig.File("sessions.csv");
    if (kind == QLatin1String("pipe"))
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    else
        QVERIFY(QFile::link(kind == QLatin1String("zero") ? QStringLiteral("/dev/zero") : precious,
                            path));
    SessionsRig run(rig);
    QSignalSpy failed(run.record.get(), &SessionsFile::writeFailed);
    QVERIFY(run.Poll({"Ann"}));
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed[0][0].toString().contains(says), qPrintable(failed[0][0].toString()));
    QCOMPARE(ReadFile(precious), QByteArray("mine\n"));
    const SessionsReader::Result read = SessionsReader::Read(path, "Ann");
    QVERIFY2(read.error.contains(says), qPrintable(read.error));
    QVERIFY(read.events.Empty());
#endif
}

QTEST_GUILESS_MAIN(SessionsFileTest)
#include "SessionsFileTest.moc"
