#include "monitor/MonitorFixture.h"

#include <QElapsedTimer>
#include <QFile>

namespace {

// Resident memory of this process in KiB (0 where /proc is not there).
long ResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

} // namespace

using kevrola::Monitor;
using kevrola::test::MonitorRig;
using kevrola::test::Step;
using kevrola::test::TestHttpServer;

// Thousands of polls through the real cycle, against a roster that changes at
// every poll: the log holds exactly the expected lines and memory stays flat.
class SoakTest : public QObject {
    Q_OBJECT

private slots:
    void thousandsOfPolls();
};

void SoakTest::thousandsOfPolls() {
    const int polls = qEnvironmentVariableIntValue("KEVROLA_SOAK_POLLS") > 0
                          ? qEnvironmentVariableIntValue("KEVROLA_SOAK_POLLS")
                          : 10000;
    const int warmUp = polls / 5;
    MonitorRig rig(1, 1);
    rig.server.SetRecordRequests(false);

    // Download n serves users u<n> and u<n+1>, so each poll after the first
    // logs one newcomer and one leaver.
    int downloads = 0;
    rig.server.SetResponder([&downloads](const QByteArray& request) {
        if (request.startsWith("HEAD "))
            return Step::Respond(TestHttpServer::HttpAnswer(200, {}));
        const int n = downloads++;
        const QByteArray body = "[GAMES]\r\n1,Arena\r\n[USERS]\r\n1,u" + QByteArray::number(n) +
                                "\r\n2,u" + QByteArray::number(n + 1) + "\r\n";
        return Step::Respond(TestHttpServer::HttpAnswer(200, body));
    });

    int completed = 0;
    int failures = 0;
    long residentAfterWarmUp = 0;
    long residentPeak = 0;
    QEventLoop done;
    auto count = [&] {
        ++completed;
        if (completed == warmUp)
            residentAfterWarmUp = ResidentKiB();
        if (completed > warmUp)
            residentPeak = std::max(residentPeak, ResidentKiB());
        if (completed == polls)
            done.quit();
    };
    connect(rig.monitor.get(), &Monitor::initialPollCompleted, this, count);
    connect(rig.monitor.get(), &Monitor::periodicPollCompleted, this, count);
    connect(rig.monitor.get(), &Monitor::pollFailed, this, [&](const QString& message) {
        ++failures;
        qWarning() << "poll failed:" << message;
    });
    connect(rig.monitor.get(), &Monitor::serverNotFound, &done, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    rig.monitor->Start();
    done.exec();
    rig.monitor->Timer1->stop();

    QCOMPARE(completed, polls);
    QCOMPARE(failures, 0);
    QByteArray expected = "D[T] New game:Arena\r\nD[T] New user:u0\r\nD[T] New user:u1\r\n";
    for (int n = 1; n < polls; ++n)
        expected += "D[T] New user:u" + QByteArray::number(n + 1) + "\r\nD[T] Delete user:u" +
                    QByteArray::number(n - 1) + "\r\n";
    QVERIFY(rig.Log() == expected);
    qInfo("%d polls in %lld ms; resident %ld KiB after warm-up, %ld KiB at most after", polls,
          static_cast<long long>(clock.elapsed()), residentAfterWarmUp, residentPeak);
    if (residentAfterWarmUp > 0)
        QVERIFY2(
            residentPeak - residentAfterWarmUp <= 2048,
            qPrintable(QStringLiteral("grew by %1 KiB").arg(residentPeak - residentAfterWarmUp)));
}

QTEST_GUILESS_MAIN(SoakTest)
#include "SoakTest.moc"
