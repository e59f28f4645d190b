#include "net/HttpClient.h"
#include "net/NetTestTools.h"
#include "support/TestHttpServer.h"

#include <QtTest>

using namespace kevrola::test;
using kevrola::net::HttpClient;
using kevrola::net::ResolveDone;
using namespace std::chrono_literals;

namespace {

const QByteArray kStale = "stale content, longer than any body these tests store\n";

} // namespace

class HttpClientTest : public ClientTestBase {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sendsExactRequest_data();
    void sendsExactRequest();
    void storesBody_data();
    void storesBody();
    void storesLargeBody();
    void writesBodyAsItArrives();
    void headWritesNoFile();
    void looksUpNamesThroughResolver_data();
    void looksUpNamesThroughResolver();
};

void HttpClientTest::init() {
    setUpClient();
}

void HttpClientTest::cleanup() {
    tearDownClient();
}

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

    TestHttpServer* server = m_server.get();
    TestHttpServer port80Server;
    if (onPort80) {
        if (!port80Server.Listen(80))
            QSKIP("port 80 on 127.0.0.1 is not available here");
        server = &port80Server;
    }
    server->SetStatusBody("status\n");
    const QString address = onPort80 ? QStringLiteral("127.0.0.1") + path : server->Address(path);

    QSignalSpy spy(m_client.get(), &HttpClient::finished);
    QVERIFY(head ? m_client->Head(address) : m_client->Get(address, bodyPath()));
    Finished finished;
    waitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(finished.ok, qPrintable(finished.error));

    QCOMPARE(server->Requests(), QList<QByteArray>{request.arg(server->Port()).toLatin1()});
    QCOMPARE(server->ConnectionCount(), 1);
}

void HttpClientTest::storesBody_data() {
    QTest::addColumn<Step>("step");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    const QByteArray binary("\0\r\n\r\nHTTP/1.0 200 OK\r\n\r\n\r\0\xff\n", 28);
    const QString path = QStringLiteral("/status.txt");

    QTest::newRow("binary") << Step::Respond(TestHttpServer::HttpAnswer(200, binary)) << path << 200
                            << binary;
    QTest::newRow("binary, a byte at a time")
        << Step::Trickle(TestHttpServer::HttpAnswer(200, binary)) << path << 200 << binary;
    QTest::newRow("without content length")
        << Step::Respond(TestHttpServer::HttpAnswer(200, binary, {}, false)) << path << 200
        << binary;
    QTest::newRow("bare lf header") << Step::Respond("HTTP/1.0 200 OK\nServer: test\n\nline\r\n")
                                    << path << 200 << QByteArray("line\r\n");
    QTest::newRow("404 page") << Step::Respond(TestHttpServer::HttpAnswer(404, "not here\n"))
                              << path << 404 << QByteArray("not here\n");
    QTest::newRow("500 page") << Step::Respond(TestHttpServer::HttpAnswer(500, "broken\n")) << path
                              << 500 << QByteArray("broken\n");
    QTest::newRow("redirect not followed")
        << Step::Respond(TestHttpServer::HttpAnswer(302, "moved\n", {"Location: /elsewhere.txt"}))
        << path << 302 << QByteArray("moved\n");
    QTest::newRow("surplus beyond content length dropped")
        << Step::Respond("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nfirst and more") << path
        << 200 << QByteArray("first");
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

    writeFile(bodyPath(), kStale);
    m_server->Enqueue(step);
    QSignalSpy spy(m_client.get(), &HttpClient::finished);
    QVERIFY(m_client->Get(m_server->Address(path), bodyPath()));
    Finished finished;
    waitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;

    QVERIFY2(finished.ok, qPrintable(finished.error));
    QCOMPARE(m_client->LastStatusCode(), status);
    QCOMPARE(contentOf(bodyPath()), body);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("status.txt")});
    QCOMPARE(m_server->ConnectionCount(), 1);
    QVERIFY(!isOpenHere(bodyPath()));
}

void HttpClientTest::storesLargeBody() {
    const QByteArray body = patternBytes(12 * 1024 * 1024 + 17);
    m_server->Enqueue(Step::Respond(TestHttpServer::HttpAnswer(200, body)));
    QSignalSpy spy(m_client.get(), &HttpClient::finished);
    QVERIFY(m_client->Get(m_server->Address(), bodyPath()));
    Finished finished;
    waitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(finished.ok, qPrintable(finished.error));
    QVERIFY(contentOf(bodyPath()) == body);
}

// What has arrived is on disk while the rest is still outstanding, and stays there when the rest
// never comes.
void HttpClientTest::writesBodyAsItArrives() {
    const qsizetype half = 4 * 1024 * 1024;
    const QByteArray first = patternBytes(half);
    m_server->Enqueue(Step::Stall(
        "HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(2 * half) + "\r\n\r\n" + first));
    QSignalSpy spy(m_client.get(), &HttpClient::finished);
    QVERIFY(m_client->Get(m_server->Address(), bodyPath()));

    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(bodyPath()).size(), qint64(half), kWaitMs);
    QVERIFY(m_client->IsBusy());
    QCOMPARE(spy.count(), 0);

    m_server->Close();
    Finished finished;
    waitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!finished.ok);
    QVERIFY2(finished.error.contains(QStringLiteral("%1 of %2").arg(half).arg(2 * half)),
             qPrintable(finished.error));
    QVERIFY(contentOf(bodyPath()) == first);
    QVERIFY(!isOpenHere(bodyPath()));
}

void HttpClientTest::headWritesNoFile() {
    m_server->SetStatusBody("twelve bytes");
    QSignalSpy spy(m_client.get(), &HttpClient::finished);
    QVERIFY(m_client->Head(m_server->Address()));
    Finished finished;
    waitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(finished.ok, qPrintable(finished.error));
    QCOMPARE(m_client->LastStatusCode(), 200);
    QCOMPARE(m_client->LastHeaderValue("content-length").value_or("-"), QByteArray("12"));

    // A server that sends a body anyway: ignored, and still nothing written.
    m_server->Enqueue(Step::Respond(TestHttpServer::HttpAnswer(200, "a body HEAD does not get")));
    QVERIFY(m_client->Head(m_server->Address(QStringLiteral("/"))));
    spy.clear();
    waitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(finished.ok, qPrintable(finished.error));

    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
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
    m_client->SetResolver([&](const QString& host, ResolveDone done) {
        looked << host;
        const QList<QHostAddress> loopback{QHostAddress(QHostAddress::LocalHost)};
        if (answer == QLatin1String("later")) {
            QTimer::singleShot(10ms, [done, loopback] { done(loopback, QString()); });
            return;
        }
        done(loopback, QString());
        if (answer == QLatin1String("twice"))
            done({}, QStringLiteral("second answer"));
    });
    m_server->SetStatusBody("status\n");

    const QString name = QStringLiteral("status.test:%1/status.txt").arg(m_server->Port());
    QSignalSpy spy(m_client.get(), &HttpClient::finished);
    QVERIFY(m_client->Get(name, bodyPath()));
    Finished finished;
    waitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(finished.ok, qPrintable(finished.error));
    QCOMPARE(looked, QStringList{QStringLiteral("status.test")});
    QCOMPARE(m_server->ConnectionCount(), 1);
    QVERIFY(m_server->Requests().value(0).contains(
        QStringLiteral("\r\nHost: status.test:%1\r\n").arg(m_server->Port()).toLatin1()));

    // An IP literal is connected to without a lookup.
    spy.clear();
    QVERIFY(m_client->Get(m_server->Address(), bodyPath()));
    waitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(finished.ok, qPrintable(finished.error));
    QCOMPARE(looked.size(), 1);
}

QTEST_GUILESS_MAIN(HttpClientTest)
#include "tst_net_http_client.moc"
