#include "net/InstanceChannel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using kevrola::net::AskSeen;
using kevrola::net::AskStatus;
using kevrola::net::AskToShow;
using kevrola::net::AskToShowLater;
using kevrola::net::ChannelStatus;
using kevrola::net::InstanceAnswer;
using kevrola::net::InstanceChannelName;
using kevrola::net::InstanceServer;
using kevrola::net::ShowOutcome;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(InstanceAnswer)
Q_DECLARE_METATYPE(ShowOutcome)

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
    void statusRequests();
    void askedWithoutWaiting_data();
    void askedWithoutWaiting();
    void nameLivesWhereOnlyTheUserCanWrite_data();
    void nameLivesWhereOnlyTheUserCanWrite();
    void squatterOfAnotherUserIsNotBelieved();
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
    // A socket's path has room for about a hundred bytes, the runtime folder's included.
    QVERIFY(QFileInfo(name).fileName().size() < 50);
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

void InstanceChannelTest::statusRequests() {
    const QString name = ChannelName("status");
    QString error;
    QVERIFY(!AskStatus(name, 2s, &error));
    Holder holder(InstanceAnswer::Console);
    QVERIFY(holder.Listen(name));
    // A holder that does not say how it is, is asked in vain.
    QVERIFY(!AskStatus(name, 2s, &error));
    std::atomic<int> polled{0};
    QMetaObject::invokeMethod(
        holder.server,
        [&] {
            holder.server->SetStatusAnswer([&polled] {
                ChannelStatus status;
                status.pid = 4242;
                status.server = "eu.example:8155";
                if (polled.load()) {
                    status.users = 12;
                    status.games = 3;
                }
                return status;
            });
        },
        Qt::BlockingQueuedConnection);
    std::optional<ChannelStatus> status = AskStatus(name, 10s, &error);
    QVERIFY2(status, qPrintable(error));
    QCOMPARE(status->pid, qint64(4242));
    QCOMPARE(status->server, QByteArray("eu.example:8155"));
    QVERIFY(!status->users && !status->games);
    polled = 1;
    status = AskStatus(name, 10s, &error);
    QVERIFY2(status, qPrintable(error));
    QCOMPARE(status->users, std::optional<qint64>(12));
    QCOMPARE(status->games, std::optional<qint64>(3));
    QCOMPARE(holder.shown.load(), 0);
}

void InstanceChannelTest::askedWithoutWaiting_data() {
    QTest::addColumn<int>("holder"); // -1 none, else an InstanceAnswer
    QTest::addColumn<ShowOutcome>("outcome");
    QTest::newRow("a desktop monitor") << int(InstanceAnswer::Shown) << ShowOutcome::Shown;
    QTest::newRow("a console monitor") << int(InstanceAnswer::Console) << ShowOutcome::Console;
    QTest::newRow("none") << -1 << ShowOutcome::NoHolder;
}

// The tray's "Servers" asks while its own event loop goes on: the holder here answers on the
// test's own thread.
void InstanceChannelTest::askedWithoutWaiting() {
    QFETCH(int, holder);
    const QString name = ChannelName("later");
    InstanceServer server(holder < 0 ? InstanceAnswer::Shown : InstanceAnswer(holder));
    int shown = 0;
    connect(&server, &InstanceServer::showRequested, this, [&] { ++shown; });
    if (holder >= 0)
        QVERIFY(server.Listen(name));
    QObject context;
    QList<ShowOutcome> outcomes;
    AskToShowLater(name, 10s, &context,
                   [&](ShowOutcome outcome, const QString&) { outcomes << outcome; });
    QTRY_COMPARE(outcomes.size(), 1);
    QTEST(outcomes.first(), "outcome");
    QCOMPARE(shown, holder == int(InstanceAnswer::Shown) ? 1 : 0);
    // Nothing more comes of it later.
    QTest::qWait(50);
    QCOMPARE(outcomes.size(), 1);

    // Asked of a holder that never answers, it gives up in time; and it says nothing once the
    // one who asked is gone.
    if (holder != int(InstanceAnswer::Shown))
        return;
    QLocalServer mute;
    const QString muteName = ChannelName("mute");
    QVERIFY(mute.listen(muteName));
    AskToShowLater(muteName, 200ms, &context,
                   [&](ShowOutcome outcome, const QString&) { outcomes << outcome; });
    QTRY_COMPARE(outcomes.size(), 2);
    QCOMPARE(outcomes.last(), ShowOutcome::Failed);
    {
        QObject gone;
        AskToShowLater(muteName, 100ms, &gone,
                       [&](ShowOutcome outcome, const QString&) { outcomes << outcome; });
    }
    QTest::qWait(300);
    QCOMPARE(outcomes.size(), 2);
}

#ifdef Q_OS_UNIX
namespace {

// The runtime folder's variables for one test, put back afterwards.
struct RuntimeEnvironment {
    RuntimeEnvironment(const QByteArray& runtimeDir, const QByteArray& tmpDir)
        : runtime(qgetenv("XDG_RUNTIME_DIR")),
          hadRuntime(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")), tmp(qgetenv("TMPDIR")),
          hadTmp(qEnvironmentVariableIsSet("TMPDIR")) {
        Set("XDG_RUNTIME_DIR", runtimeDir);
        Set("TMPDIR", tmpDir);
    }
    ~RuntimeEnvironment() {
        Set("XDG_RUNTIME_DIR", hadRuntime ? runtime : QByteArray());
        Set("TMPDIR", hadTmp ? tmp : QByteArray());
    }
    static void Set(const char* name, const QByteArray& value) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QByteArray runtime;
    bool hadRuntime;
    QByteArray tmp;
    bool hadTmp;
};

bool RunsAsRoot() {
    return ::geteuid() == 0;
}

} // namespace
#endif

// Where anyone could make the socket's name first, a launch would talk to whoever did.
void InstanceChannelTest::nameLivesWhereOnlyTheUserCanWrite_data() {
    QTest::addColumn<bool>("xdg");        // XDG_RUNTIME_DIR set, else the stand-in under TMPDIR
    QTest::addColumn<int>("squatMode");   // -1: nobody there first; else the stand-in's mode
    QTest::addColumn<bool>("squatOwner"); // made by another user
    QTest::addColumn<bool>("usable");

    QTest::newRow("runtime folder") << true << -1 << false << true;
    QTest::newRow("stand-in made afresh") << false << -1 << false << true;
    QTest::newRow("stand-in left by an earlier run") << false << 0700 << false << true;
    QTest::newRow("stand-in others may write") << false << 0777 << false << false;
    QTest::newRow("stand-in of another user") << false << 0700 << true << false;
}

void InstanceChannelTest::nameLivesWhereOnlyTheUserCanWrite() {
#ifdef Q_OS_UNIX
    QFETCH(bool, xdg);
    QFETCH(int, squatMode);
    QFETCH(bool, squatOwner);
    QFETCH(bool, usable);
    if (squatOwner && !RunsAsRoot())
        QSKIP("making a folder another user's needs root");
    QTemporaryDir base;
    const QString runtime = base.filePath(QStringLiteral("runtime"));
    const QString tmp = base.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(tmp));
    QVERIFY(QDir().mkdir(runtime) &&
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const RuntimeEnvironment environment(xdg ? QFile::encodeName(runtime) : QByteArray(),
                                         QFile::encodeName(tmp));
    const QString standIn = QStringLiteral("%1/kevrola-%2").arg(tmp).arg(::geteuid());
    if (squatMode >= 0) {
        QVERIFY(::mkdir(QFile::encodeName(standIn).constData(), 0700) == 0);
        QVERIFY(::chmod(QFile::encodeName(standIn).constData(), static_cast<mode_t>(squatMode)) ==
                0);
        if (squatOwner)
            QVERIFY(::chown(QFile::encodeName(standIn).constData(), 65534, 65534) == 0);
    }

    QString error;
    const QString name = InstanceChannelName(base.path(), &error);
    if (!usable) {
        QVERIFY2(name.isEmpty(), qPrintable(name));
        QVERIFY2(error.contains(standIn), qPrintable(error));
        Holder holder(InstanceAnswer::Shown);
        QVERIFY(!holder.Listen(name));
        QVERIFY(!AskToShow(name, 300ms));
        return;
    }
    QVERIFY2(name.startsWith((xdg ? runtime : standIn) + u'/'), qPrintable(name + error));
    Holder holder(InstanceAnswer::Shown);
    QVERIFY(holder.Listen(name));
    QCOMPARE(AskToShow(name, 10s, &error), std::optional<InstanceAnswer>(InstanceAnswer::Shown));
#else
    QSKIP("named pipes have Qt's per-user security");
#endif
}

// Another user's process on the name, answering as a holder would: the launch does not take
// its word.
void InstanceChannelTest::squatterOfAnotherUserIsNotBelieved() {
#ifdef Q_OS_LINUX
    if (!RunsAsRoot() || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")})
            .isEmpty())
        QSKIP("needs root, setpriv and python3 to be another user");
    QTemporaryDir dir;
    QVERIFY(QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ReadOther |
                                                  QFile::WriteOther | QFile::ExeOther));
    const QString name = dir.filePath(QStringLiteral("channel"));
    QProcess squatter;
    squatter.start(QStringLiteral("setpriv"),
                   {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                    QStringLiteral("--clear-groups"), QStringLiteral("/usr/bin/python3"),
                    QStringLiteral("-c"),
                    QStringLiteral("import os, socket, sys\n"
                                   "s = socket.socket(socket.AF_UNIX)\n"
                                   "s.bind(sys.argv[1])\n"
                                   "os.chmod(sys.argv[1], 0o777)\n"
                                   "s.listen()\n"
                                   "print('ready', flush=True)\n"
                                   "while True:\n"
                                   "    c, _ = s.accept()\n"
                                   // A launch that does not believe it hangs up at once.
                                   "    try:\n"
                                   "        c.recv(64)\n"
                                   "        c.sendall(b'kevrola shown\\n')\n"
                                   "    except OSError:\n"
                                   "        pass\n"
                                   "    c.close()\n"),
                    name});
    QVERIFY2(squatter.waitForReadyRead(10000), squatter.readAllStandardError().constData());
    QString error;
    QVERIFY(!AskToShow(name, 5s, &error));
    QVERIFY2(error.contains(QLatin1String("another user")), qPrintable(error));
    // Nor does it tell such a process the names it would ask about.
    error.clear();
    QVERIFY(!AskSeen(name, {"anna"}, 5s, &error));
    QVERIFY2(error.contains(QLatin1String("another user")), qPrintable(error));
    squatter.kill();
    squatter.waitForFinished();
#else
    QSKIP("only Linux says who is at the other end");
#endif
}

QTEST_GUILESS_MAIN(InstanceChannelTest)
#include "InstanceChannelTest.moc"
