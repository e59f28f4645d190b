#include "net/InstanceChannel.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>

using kevrola::net::AskToShow;
using kevrola::net::InstanceAnswer;
using kevrola::net::InstanceChannelName;
using kevrola::net::InstanceServer;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(InstanceAnswer)

namespace {

// A launch waits for its answer and so cannot serve it on the same thread: the holder's end
// runs on a thread of its own, as if in another process.
struct Holder {
    explicit Holder(InstanceAnswer answer) {
        thread.start();
        server = new InstanceServer(answer);
        server->moveToThread(&thread);
        QObject::connect(server, &InstanceServer::showRequested, server, [this] { ++shown; });
        // Deleted on its own thread as that ends.
        QObject::connect(&thread, &QThread::finished, server, &QObject::deleteLater);
    }
    ~Holder() {
        thread.quit();
        thread.wait();
    }
    bool Listen(const QString& name) {
        bool ok = false;
        QMetaObject::invokeMethod(
            server, [&] { ok = server->Listen(name); }, Qt::BlockingQueuedConnection);
        return ok;
    }

    QThread thread;
    InstanceServer* server;
    std::atomic<int> shown{0};
};

// Unique to the test run, so that parallel runs do not meet.
QString ChannelName(const char* what) {
    return QStringLiteral("kevrola-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(what);
}

} // namespace

class InstanceChannelTest : public QObject {
    Q_OBJECT

private slots:
    void oneNamePerFolder();
    void holderAnswers_data();
    void holderAnswers();
    void noHolderNoAnswer();
    void leftoverSocketIsTakenOver();
    void strangersAreTurnedAway();
    void seenRequests_data();
    void seenRequests();
};

void InstanceChannelTest::oneNamePerFolder() {
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data + QStringLiteral("/sub")));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("other"))));
    const QString name = InstanceChannelName(data);
    QCOMPARE(InstanceChannelName(data + u'/'), name);
    QCOMPARE(InstanceChannelName(data + QStringLiteral("/sub/..")), name);
#ifdef Q_OS_UNIX
    QVERIFY(QFile::link(data, dir.filePath(QStringLiteral("link"))));
    QCOMPARE(InstanceChannelName(dir.filePath(QStringLiteral("link"))), name);
#endif
    QVERIFY(InstanceChannelName(dir.filePath(QStringLiteral("other"))) != name);
    // Local socket names end up in a path of about a hundred bytes at most.
    QVERIFY(name.size() < 50);
}

void InstanceChannelTest::holderAnswers_data() {
    QTest::addColumn<InstanceAnswer>("answer");
    QTest::newRow("a desktop monitor shows itself") << InstanceAnswer::Shown;
    QTest::newRow("a console monitor has nothing to show") << InstanceAnswer::Console;
}

void InstanceChannelTest::holderAnswers() {
    QFETCH(InstanceAnswer, answer);
    Holder holder(answer);
    const QString name = ChannelName("answers");
    QVERIFY(holder.Listen(name));

    for (int launch = 1; launch <= 2; ++launch) {
        QString error;
        const std::optional<InstanceAnswer> got = AskToShow(name, 10s, &error);
        QVERIFY2(got, qPrintable(error));
        QCOMPARE(*got, answer);
        QTRY_COMPARE(holder.shown.load(), answer == InstanceAnswer::Shown ? launch : 0);
    }
}

void InstanceChannelTest::noHolderNoAnswer() {
    const QString name = ChannelName("nobody");
    QString error;
    QVERIFY(!AskToShow(name, 300ms, &error));
    QVERIFY2(error.contains(
                 QStringLiteral(
                     "no answer on the local socket \"%1\" within 300 ms: nothing listens on it")
                     .arg(name)),
             qPrintable(error));
}

// A monitor that crashed leaves its socket file behind; the next holder of the folder's lock
// listens in its place.
void InstanceChannelTest::leftoverSocketIsTakenOver() {
#ifdef Q_OS_UNIX
    const QString name = ChannelName("leftover");
    QFile leftover(QDir(QDir::tempPath()).filePath(name));
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    Holder holder(InstanceAnswer::Shown);
    QVERIFY(holder.Listen(name));
    QString error;
    QCOMPARE(AskToShow(name, 10s, &error), std::optional<InstanceAnswer>(InstanceAnswer::Shown));
#else
    QSKIP("named pipes leave nothing behind");
#endif
}

// Whatever else connects is dropped without a word, and the next launch is served as ever.
void InstanceChannelTest::strangersAreTurnedAway() {
    Holder holder(InstanceAnswer::Shown);
    const QString name = ChannelName("strangers");
    QVERIFY(holder.Listen(name));

    for (const QByteArray& said : {QByteArray("GET / HTTP/1.0\r\n\r\n"), QByteArray(1000, 'x')}) {
        QLocalSocket stranger;
        stranger.connectToServer(name);
        QVERIFY(stranger.waitForConnected(10000));
        stranger.write(said);
        QVERIFY(stranger.waitForDisconnected(10000));
        QCOMPARE(stranger.readAll(), QByteArray());
    }
    QCOMPARE(holder.shown.load(), 0);
    QString error;
    QCOMPARE(AskToShow(name, 10s, &error), std::optional<InstanceAnswer>(InstanceAnswer::Shown));
}

void InstanceChannelTest::seenRequests_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer"); // empty: turned away
    QTest::newRow("two names, one in two pieces")
        << QByteArray("kevrola seen 2\nanna\nb") << QByteArray("on:anna\non:bob\n");
    QTest::newRow("a name with blanks and bytes of any kind")
        << QByteArray("kevrola seen 1\n a,b \xff\n") << QByteArray("on: a,b \xff\n");
    QTest::newRow("no names") << QByteArray("kevrola seen 0\n") << QByteArray();
    QTest::newRow("too many") << QByteArray("kevrola seen 1001\n") << QByteArray();
    QTest::newRow("not a count") << QByteArray("kevrola seen x\nanna\n") << QByteArray();
    QTest::newRow("a name too long")
        << QByteArray("kevrola seen 1\n") + QByteArray(5000, 'a') + "\n"
        << QByteArray();
}

void InstanceChannelTest::seenRequests() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, answer);
    Holder holder(InstanceAnswer::Console);
    holder.server->SetSeenAnswer([](const QList<QByteArray>& names) {
        QList<QByteArray> lines;
        for (const QByteArray& n : names)
            lines << "on:" + n;
        return lines;
    });
    const QString name = ChannelName("seen");
    QVERIFY(holder.Listen(name));
    QLocalSocket launch;
    launch.connectToServer(name);
    QVERIFY(launch.waitForConnected(10000));
    launch.write(request);
    launch.flush();
    // The rest of a request cut short comes later, as from a slow launch.
    if (!request.endsWith('\n')) {
        QTest::qWait(50);
        launch.write("ob\n");
    }
    QVERIFY(launch.waitForDisconnected(10000));
    QCOMPARE(launch.readAll(), answer);
    QCOMPARE(holder.shown.load(), 0);
}

QTEST_GUILESS_MAIN(InstanceChannelTest)
#include "InstanceChannelTest.moc"
