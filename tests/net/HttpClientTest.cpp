/*
 * Tests HttpClient against a local TestHttpServer. Each test queues a scripted reply (a Step) or
 * sets a status body, then starts a Get or Head and waits on the finished signal through a
 * QSignalSpy. It then checks the outcome, the status, the exact bytes the server received, and
 * what landed in the body file or sink. The client, server and temporary directory come from
 * ClientTestBase. Tests that need another listener, such as port 80 or a single loopback family,
 * build their own TestHttpServer and aim the request at it. RecordingSink replaces the body file
 * where the order and count of sink calls matter, and SetResolver swaps the name lookup for a
 * scripted one.
 */
#include "net/HttpClient.h"

#include "net/ClientTestBase.h"
#include "net/NetTestTools.h"
#include "support/TestHttpServer.h"

#include <QHostInfo>
#include <QtTest>

using namespace kevrola::test;
using kevrola::net::HttpClient;
using kevrola::net::ResolveDone;
using namespace std::chrono_literals;

namespace {

// Longer than every body stored here, so a client that overwrote without truncating would leave a
// visible tail after the new bytes.
const QByteArray StaleContent = "stale content, longer than any body these tests store\n";

// A sink that keeps what it is told, and refuses to open, or to take its n-th chunk, on request.
class RecordingSink : public kevrola::net::BodySink {
public:
    QString Name() const override { return QStringLiteral("the recorder"); }
    // Keeps the size the client announces; the sink tests expect the Content-Length value, or -1
    // when the reply has none.
    bool Open(qint64 announcedBytes, QString* reason) override {
        ++opened;
        announced = announcedBytes;
        if (refuseOpen)
            *reason = QStringLiteral("refused to open");
        return !refuseOpen;
    }
    bool Write(QByteArrayView bytes, QString* reason) override {
        // The counter rises before the comparison, so refuseWrite 2 accepts the first chunk and
        // fails the second; with 0 it never matches, since the first write already makes writes 1.
        if (++writes == refuseWrite) {
            *reason = QStringLiteral("refused to write");
            return false;
        }
        body += bytes;
        return true;
    }
    qint64 Stored() const override { return body.size(); }
    void Close() override { ++closed; }
    bool Discard() override {
        ++discarded;
        return true;
    }

    bool refuseOpen = false;
    int refuseWrite = 0; // 0: none
    int opened = 0, writes = 0, closed = 0, discarded = 0;
    // Starts at -2, which is neither a length nor the -1 meaning "not announced", so a missing
    // Open call shows up in the comparison.
    qint64 announced = -2;
    QByteArray body;
};

} // namespace

class HttpClientTest : public ClientTestBase {
    Q_OBJECT

private slots:
    void sendsExactRequest_data();
    void sendsExactRequest();
    void storesBody_data();
    void storesBody();
    void storesLargeBody();
    void writesBodyAsItArrives();
    void handsTheBodyToASink_data();
    void handsTheBodyToASink();
    void headWritesNoFile();
    void looksUpNamesThroughResolver_data();
    void looksUpNamesThroughResolver();
    void fallsBackToTheNextAddress_data();
    void fallsBackToTheNextAddress();
};

void HttpClientTest::sendsExactRequest_data() {
    QTest::addColumn<bool>("head");
    QTest::addColumn<bool>("onPort80");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("request"); // %1: the port

    QTest::newRow("head, other port kept")
        << true << false << "/status.txt"
        << "HEAD /status.txt HTTP/1.0\r\nHost: 127.0.0.1:%1\r\n\r\n";
    QTest::newRow("get, other port kept")
        << false << false << "/dir/status.txt?x=1"
        << "GET /dir/status.txt?x=1 HTTP/1.0\r\nHost: 127.0.0.1:%1\r\n\r\n";
    // These rows need a real listener on port 80, and expect the Host header to drop ":80" while
    // other ports stay in it.
    QTest::newRow("get, port 80 left out") << false << true << "/status.txt"
                                           << "GET /status.txt HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    QTest::newRow("head, port 80 left out") << true << true << "/"
                                            << "HEAD / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
}

void HttpClientTest::sendsExactRequest() {
    QFETCH(bool, head);
    QFETCH(bool, onPort80);
    QFETCH(QString, path);
    QFETCH(QString, request);

    TestHttpServer* server = server_.get();
    // Always constructed, but it listens only when the row asks for port 80; otherwise the base
    // class's server is used.
    TestHttpServer port80Server;
    if (onPort80) {
        // Binding port 80 usually needs privileges or a free port, so a failure skips the row
        // instead of failing it.
        if (!port80Server.Listen(80))
            QSKIP("port 80 on 127.0.0.1 is not available here");
        server = &port80Server;
    }
    server->SetStatusBody("status\n");
    // For port 80 the address carries no port at all, so the client must fall back to 80 by
    // itself.
    const QString address = onPort80 ? QStringLiteral("127.0.0.1") + path : server->Address(path);

    QSignalSpy spy(client_.get(), &HttpClient::finished);
    QVERIFY(head ? client_->Head(address) : client_->Get(address, BodyPath()));
    Finished finished;
    WaitForFinished(spy, &finished);
    // WaitForFinished reports a timeout through the QTest macros; returning here keeps later
    // checks from piling up on a failure already recorded.
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(finished.ok, qPrintable(finished.error));

    // Exactly one request, byte for byte, on a single connection.
    QCOMPARE(server->Requests(), QList<QByteArray>{request.arg(server->Port()).toLatin1()});
    QCOMPARE(server->ConnectionCount(), 1);
}

void HttpClientTest::storesBody_data() {
    QTest::addColumn<Step>("step");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    // The explicit length 28 keeps the embedded NULs. The bytes mimic a status line and blank
    // lines, so the client must not treat body bytes as a second header.
    const QByteArray binary("\0\r\n\r\nHTTP/1.0 200 OK\r\n\r\n\r\0\xff\n", 28);
    const QString path = QStringLiteral("/status.txt");

    QTest::newRow("binary") << Step::Respond(TestHttpServer::HttpAnswer(200, binary)) << path << 200
                            << binary;
    QTest::newRow("binary, a byte at a time")
        << Step::Trickle(TestHttpServer::HttpAnswer(200, binary)) << path << 200 << binary;
    // The false fourth argument leaves out Content-Length, so the body ends only when the server
    // closes the connection.
    QTest::newRow("without content length")
        << Step::Respond(TestHttpServer::HttpAnswer(200, binary, {}, false)) << path << 200
        << binary;
    // Lines end in LF alone here, yet the header must still be found and the CR LF inside the body
    // kept.
    QTest::newRow("bare lf header") << Step::Respond("HTTP/1.0 200 OK\nServer: test\n\nline\r\n")
                                    << path << 200 << QByteArray("line\r\n");
    QTest::newRow("404 page") << Step::Respond(TestHttpServer::HttpAnswer(404, "not here\n"))
                              << path << 404 << QByteArray("not here\n");
    QTest::newRow("500 page") << Step::Respond(TestHttpServer::HttpAnswer(500, "broken\n")) << path
                              << 500 << QByteArray("broken\n");
    // A 300 carrying a Location is not followed: its own body is stored and its status reported.
    QTest::newRow("multiple choices are no redirect")
        << Step::Respond(TestHttpServer::HttpAnswer(300, "choose\n", {"Location: /elsewhere.txt"}))
        << path << 300 << QByteArray("choose\n");
    // Content-Length says 5, so only "first" is kept and the remaining bytes are ignored.
    QTest::newRow("surplus beyond content length dropped")
        << Step::Respond("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nfirst and more") << path
        << 200 << QByteArray("first");
    // An empty body must still replace StaleContent, leaving a zero-length file.
    QTest::newRow("empty body") << Step::Respond(TestHttpServer::HttpAnswer(200, {})) << path << 200
                                << QByteArray();
    QTest::newRow("root path") << Step::Respond(TestHttpServer::HttpAnswer(200, "index\n"))
                               << QStringLiteral("/") << 200 << QByteArray("index\n");
}

// The body lands byte for byte in the given file, replacing what was there, whatever the status;
// no other file appears.
void HttpClientTest::storesBody() {
    QFETCH(Step, step);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    WriteFile(BodyPath(), StaleContent);
    server_->Enqueue(step);
    QSignalSpy spy(client_.get(), &HttpClient::finished);
    QVERIFY(client_->Get(server_->Address(path), BodyPath()));
    Finished finished;
    WaitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;

    QVERIFY2(finished.ok, qPrintable(finished.error));
    QCOMPARE(client_->LastStatusCode(), status);
    QCOMPARE(ContentOf(BodyPath()), body);
    // The directory's only entry is status.txt, so no temporary or partial file is left next to
    // the body.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("status.txt")});
    QCOMPARE(server_->ConnectionCount(), 1);
    // The client must have let go of the file once finished.
    QVERIFY(!IsOpenHere(BodyPath()));
}

void HttpClientTest::storesLargeBody() {
    // 12 MiB and 17 bytes, which takes many reads and ends off a round boundary.
    const QByteArray body = PatternBytes(12 * 1024 * 1024 + 17);
    server_->Enqueue(Step::Respond(TestHttpServer::HttpAnswer(200, body)));
    QSignalSpy spy(client_.get(), &HttpClient::finished);
    QVERIFY(client_->Get(server_->Address(), BodyPath()));
    Finished finished;
    WaitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(finished.ok, qPrintable(finished.error));
    // QVERIFY with == rather than QCOMPARE, so a mismatch does not dump megabytes into the log.
    QVERIFY(ContentOf(BodyPath()) == body);
}

// What has arrived is on disk while the rest is still outstanding, and stays there when the rest
// never comes.
void HttpClientTest::writesBodyAsItArrives() {
    // The header announces 8 MiB (8388608) but only the first 4 MiB (4194304) is sent, and Stall
    // keeps the connection open without more.
    const qsizetype half = 4 * 1024 * 1024;
    const QByteArray first = PatternBytes(half);
    server_->Enqueue(Step::Stall(
        "HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(2 * half) + "\r\n\r\n" + first));
    QSignalSpy spy(client_.get(), &HttpClient::finished);
    QVERIFY(client_->Get(server_->Address(), BodyPath()));

    // Polls until the file holds exactly 4194304 bytes, which proves the body is written while the
    // transfer is still running.
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(BodyPath()).size(), qint64(half), WaitMs);
    QVERIFY(client_->IsBusy());
    QCOMPARE(spy.count(), 0);

    // Closing the server cuts the transfer at 4194304 of 8388608 bytes, so the error must read
    // "4194304 of 8388608".
    server_->Close();
    Finished finished;
    WaitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!finished.ok);
    QVERIFY2(finished.error.contains(QStringLiteral("%1 of %2").arg(half).arg(2 * half)),
             qPrintable(finished.error));
    QVERIFY(ContentOf(BodyPath()) == first);
    QVERIFY(!IsOpenHere(BodyPath()));
}

// A body given to a sink is opened once its header is complete, handed over chunk by chunk in
// order, and closed whatever the end; discarded only when the sink could not take it.
void HttpClientTest::handsTheBodyToASink_data() {
    QTest::addColumn<Step>("step");
    QTest::addColumn<bool>("refuseOpen");
    QTest::addColumn<int>("refuseWrite");
    QTest::addColumn<QString>("error"); // empty: the request succeeds
    // The size Open must receive: Content-Length, or -1 when there is none.
    QTest::addColumn<qint64>("announced");
    QTest::addColumn<QByteArray>("body"); // what the sink holds afterwards
    QTest::addColumn<int>("discarded");
    // A bit over 3 MiB arrives in several chunks, so refusing chunk 2 happens partway through the
    // body.
    const QByteArray large = PatternBytes(3 * 1024 * 1024 + 7);
    QTest::newRow("announced, in chunks")
        << Step::Respond(TestHttpServer::HttpAnswer(200, large)) << false << 0 << QString()
        << qint64(large.size()) << large << 0;
    QTest::newRow("not announced, trickled")
        << Step::Trickle(TestHttpServer::HttpAnswer(200, "a,b\r\nc,d\r\n", {}, false)) << false << 0
        << QString() << qint64(-1) << QByteArray("a,b\r\nc,d\r\n") << 0;
    // The 302 is followed to a second reply whose 4-byte body "here" is the only one the sink
    // sees; it is queued in the test itself.
    QTest::newRow("a redirect's body is not handed over")
        << Step::Respond(TestHttpServer::HttpAnswer(302, "moved", {"Location: /other"})) << false
        << 0 << QString() << qint64(4) << QByteArray("here") << 0;
    // Content-Length 100 is announced but only "part" arrives before the reset: the 4 bytes stay
    // in the sink and are not discarded.
    QTest::newRow("cut short: what arrived stays")
        << Step::ResetAfter("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\npart") << false << 0
        << QStringLiteral("reset during the body") << qint64(100) << QByteArray("part") << 0;
    // When Open is refused nothing is written, and the error quotes the sink's Name.
    QTest::newRow("the sink will not open")
        << Step::Respond(TestHttpServer::HttpAnswer(200, "body")) << true << 0
        << QStringLiteral("cannot create body file \"the recorder\": refused to open") << qint64(4)
        << QByteArray() << 0;
    // When a chunk is refused, Discard is called once and the error gives the byte count taken
    // before it.
    QTest::newRow("the sink will not take a chunk")
        << Step::Respond(TestHttpServer::HttpAnswer(200, large)) << false << 2
        << QStringLiteral("cannot write body file \"the recorder\" after ") << qint64(large.size())
        << large << 1;
}

void HttpClientTest::handsTheBodyToASink() {
    QFETCH(Step, step);
    QFETCH(bool, refuseOpen);
    QFETCH(int, refuseWrite);
    QFETCH(QString, error);
    QFETCH(qint64, announced);
    QFETCH(QByteArray, body);
    QFETCH(int, discarded);

    server_->Enqueue(step);
    // Only the redirect row needs a second reply, for the request that follows the Location.
    if (QTest::currentDataTag() == QByteArray("a redirect's body is not handed over"))
        server_->Enqueue(Step::Respond(TestHttpServer::HttpAnswer(200, "here")));
    RecordingSink sink;
    sink.refuseOpen = refuseOpen;
    sink.refuseWrite = refuseWrite;
    QSignalSpy spy(client_.get(), &HttpClient::finished);
    // This Get overload takes the sink by reference, and it stays on the stack until the wait has
    // ended.
    QVERIFY(client_->Get(server_->Address(), sink));
    Finished finished;
    WaitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(finished.ok, error.isEmpty());
    QVERIFY2(finished.error.contains(error), qPrintable(finished.error));
    QCOMPARE(sink.opened, 1);
    QCOMPARE(sink.announced, announced);
    if (refuseWrite == 0) {
        QCOMPARE(sink.body, body);
    } else {
        // What it took before the chunk it refused, and the message says how much.
        QVERIFY(!sink.body.isEmpty() && sink.body.size() < body.size());
        QVERIFY(body.startsWith(sink.body));
        QVERIFY2(finished.error.contains(QStringLiteral("after %1 bytes: refused to write; the "
                                                        "partial file was removed")
                                             .arg(sink.body.size())),
                 qPrintable(finished.error));
    }
    // Closed once, unless it was discarded or never opened.
    QCOMPARE(sink.closed, refuseOpen || discarded > 0 ? 0 : 1);
    QCOMPARE(sink.discarded, discarded);
}

void HttpClientTest::headWritesNoFile() {
    // Twelve bytes, so the HEAD reply's Content-Length must read 12 while no body is stored.
    server_->SetStatusBody("twelve bytes");
    QSignalSpy spy(client_.get(), &HttpClient::finished);
    QVERIFY(client_->Head(server_->Address()));
    Finished finished;
    WaitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(finished.ok, qPrintable(finished.error));
    QCOMPARE(client_->LastStatusCode(), 200);
    // value_or("-") makes a missing header compare unequal rather than empty.
    QCOMPARE(client_->LastHeaderValue("content-length").value_or("-"), QByteArray("12"));

    // A server that sends a body anyway: ignored, and still nothing written.
    server_->Enqueue(Step::Respond(TestHttpServer::HttpAnswer(200, "a body HEAD does not get")));
    QVERIFY(client_->Head(server_->Address(QStringLiteral("/"))));
    // Cleared so that the wait counts only the second finished emission.
    spy.clear();
    WaitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(finished.ok, qPrintable(finished.error));

    // Nothing appeared in the temporary directory after either HEAD.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // The working directory is checked too, for files named Head.txt or Default.htm.
    QCOMPARE(QDir().entryList({QStringLiteral("Head.txt"), QStringLiteral("Default.htm")}),
             QStringList());
}

void HttpClientTest::looksUpNamesThroughResolver_data() {
    QTest::addColumn<QString>("answer"); // how the resolver calls back

    QTest::newRow("at once") << "at once";
    QTest::newRow("later") << "later";
    QTest::newRow("twice") << "twice";
}

void HttpClientTest::looksUpNamesThroughResolver() {
    QFETCH(QString, answer);

    QStringList looked;
    // Captures looked and answer by reference, recording every host the client asks to resolve.
    client_->SetResolver([&](const QString& host, ResolveDone done) {
        looked << host;
        const QList<QHostAddress> loopback{QHostAddress(QHostAddress::LocalHost)};
        if (answer == QLatin1String("later")) {
            // The callback returns before answering, so done and the address list are captured by
            // value for the timer 10 ms later.
            QTimer::singleShot(10ms, [done, loopback] { done(loopback, QString()); });
            return;
        }
        done(loopback, QString());
        // A second answer, carrying an error, must be ignored once the first has been used; the
        // request still succeeds.
        if (answer == QLatin1String("twice"))
            done({}, QStringLiteral("second answer"));
    });
    server_->SetStatusBody("status\n");

    // A name with port and path but no scheme, for example "status.test:40123/status.txt".
    const QString name = QStringLiteral("status.test:%1/status.txt").arg(server_->Port());
    QSignalSpy spy(client_.get(), &HttpClient::finished);
    QVERIFY(client_->Get(name, BodyPath()));
    Finished finished;
    WaitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(finished.ok, qPrintable(finished.error));
    // Only the host part, without the port, reaches the resolver, and only once.
    QCOMPARE(looked, QStringList{QStringLiteral("status.test")});
    QCOMPARE(server_->ConnectionCount(), 1);
    // The Host header carries the name and port, not the address it resolved to.
    QVERIFY(server_->Requests().value(0).contains(
        QStringLiteral("\r\nHost: status.test:%1\r\n").arg(server_->Port()).toLatin1()));

    // An IP literal is connected to without a lookup.
    spy.clear();
    QVERIFY(client_->Get(server_->Address(), BodyPath()));
    WaitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(finished.ok, qPrintable(finished.error));
    // Still one lookup, so the IP literal went straight to connect.
    QCOMPARE(looked.size(), 1);
}

void HttpClientTest::fallsBackToTheNextAddress_data() {
    QTest::addColumn<QString>("listenOn");
    // Empty: the system's resolver, asked for localhost, the one name a test may look up.
    QTest::addColumn<QStringList>("resolved");

    QTest::newRow("server on 127.0.0.1 only, ::1 tried first")
        << "127.0.0.1" << QStringList{"::1", "127.0.0.1"};
    QTest::newRow("server on ::1 only, 127.0.0.1 tried first")
        << "::1" << QStringList{"127.0.0.1", "::1"};
    QTest::newRow("system resolver, server on 127.0.0.1 only") << "127.0.0.1" << QStringList{};
    QTest::newRow("system resolver, server on ::1 only") << "::1" << QStringList{};
}

// With IPv6, localhost often resolves to ::1 and 127.0.0.1, and a server may listen on one of
// them only: the client must get through on whichever answers.
void HttpClientTest::fallsBackToTheNextAddress() {
    QFETCH(QString, listenOn);
    QFETCH(QStringList, resolved);

    const QHostAddress listenAddress(listenOn);
    // The row's family decides which other loopback address must stay silent.
    const bool v6 = listenAddress.protocol() == QAbstractSocket::IPv6Protocol;
    TestHttpServer server;
    if (!server.Listen(0, listenAddress))
        QSKIP("cannot listen on this loopback address here");
    // Nothing may answer on the other family at that port, or the fallback would not be needed.
    QTcpServer other;
    // Binding the other family on the same port proves nothing listens there. It is closed at
    // once, so a connection to it is refused, and the row is skipped if the bind fails.
    if (!other.listen(v6 ? QHostAddress(QHostAddress::LocalHost)
                         : QHostAddress(QHostAddress::LocalHostIPv6),
                      server.Port()))
        QSKIP("the other loopback family is not available at that port here");
    other.close();

    // Empty rows use the system resolver, restored with an empty SetResolver. They run only if
    // localhost really resolves to the address the server listens on.
    if (resolved.isEmpty()) {
        const QList<QHostAddress> system =
            QHostInfo::fromName(QStringLiteral("localhost")).addresses();
        if (!system.contains(listenAddress))
            QSKIP(
                qPrintable(QStringLiteral("localhost does not resolve to %1 here").arg(listenOn)));
        client_->SetResolver({});
    } else {
        // Returns the row's addresses in order; the first has no listener, so the client must move
        // on after the refusal.
        client_->SetResolver([resolved](const QString&, ResolveDone done) {
            QList<QHostAddress> addresses;
            for (const QString& a : resolved)
                addresses << QHostAddress(a);
            done(addresses, QString());
        });
    }
    server.SetStatusBody("status\n");

    QSignalSpy spy(client_.get(), &HttpClient::finished);
    QVERIFY(client_->Get(QStringLiteral("localhost:%1/status.txt").arg(server.Port()), BodyPath()));
    Finished finished;
    WaitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(finished.ok, qPrintable(finished.error));
    QCOMPARE(ContentOf(BodyPath()), QByteArray("status\n"));
    // The one connection on the listening server proves the request got through on the second
    // address.
    QCOMPARE(server.ConnectionCount(), 1);
}

QTEST_GUILESS_MAIN(HttpClientTest)
#include "HttpClientTest.moc"
