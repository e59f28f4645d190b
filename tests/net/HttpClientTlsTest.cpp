/*
 * Runs HttpClient against a TestHttpServer switched to TLS with certificates from TestPki. It
 * checks that the HTTP exchange inside TLS equals plain HTTP, and that a refused certificate fails
 * the request with a specific message before any request is sent. init builds a fresh directory,
 * server and client for every test and installs GameResolver, so game.example names reach
 * loopback. Serve picks the server's certificate, Run starts a Get or Head and waits for finished,
 * and the last test checks that LoadCaFile refuses files holding no certificate.
 */
#include "net/HttpClient.h"
#include "net/NetTestTools.h"
#include "net/TlsFailure.h"
#include "support/TestHttpServer.h"
#include "support/TestPki.h"
#include "support/Wine.h"

#include <QtTest>

using namespace kevrola::test;
using kevrola::net::HttpClient;

namespace {

// game.example, the names under it and localhost are 127.0.0.1; nothing else is known.
kevrola::net::Resolver GameResolver() {
    // Answers synchronously, inside the lookup call.
    return [](const QString& host, kevrola::net::ResolveDone done) {
        if (host == QLatin1String("game.example") ||
            host.endsWith(QLatin1String(".game.example")) || host == QLatin1String("localhost"))
            done({QHostAddress(QHostAddress::LocalHost)}, QString());
        else
            done({}, QStringLiteral("Host not found"));
    };
}

// The body served for every request, set on the server in init.
const QByteArray Status = "[USERS]\r\n1,2,alice\r\n";

} // namespace

class HttpClientTlsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sendsTheSameRequestOverTls_data();
    void sendsTheSameRequestOverTls();
    void verifiesTheCertificate_data();
    void verifiesTheCertificate();
    void refusesACaFileWithoutCertificates_data();
    void refusesACaFileWithoutCertificates();

private:
    bool Serve(const QString& certificate);
    Finished Run(bool head, const QString& address);

    // Loaded once in initTestCase and shared by all tests; it names the certificate files and the
    // single key.
    TestPki pki_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TestHttpServer> server_;
    std::unique_ptr<HttpClient> client_;
};

void HttpClientTlsTest::initTestCase() {
    QString error;
    // Without the test certificates no test here can run, so the whole case is skipped.
    if (!pki_.Load(&error))
        QSKIP(qPrintable(error));
}

void HttpClientTlsTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    server_ = std::make_unique<TestHttpServer>();
    server_->SetStatusBody(Status);
    QVERIFY(server_->Listen());
    client_ = std::make_unique<HttpClient>();
    client_->SetResolver(GameResolver());
}

void HttpClientTlsTest::cleanup() {
    // The client goes first, then the server, then the directory holding the body file.
    client_.reset();
    server_.reset();
    dir_.reset();
}

bool HttpClientTlsTest::Serve(const QString& certificate) {
    // Every certificate is served with the same key from pki_.
    return server_->UseTls(pki_.Path(certificate), pki_.Key());
}

Finished HttpClientTlsTest::Run(bool head, const QString& address) {
    Finished finished;
    QSignalSpy spy(client_.get(), &HttpClient::finished);
    // Get stores into server.dat in the temporary directory; Head writes no file.
    const QString body = dir_->filePath(QStringLiteral("server.dat"));
    if (!(head ? client_->Head(address) : client_->Get(address, body))) {
        // A refusal to start is reported as an error text, so callers check a single Finished.
        finished.error = QStringLiteral("not started");
        return finished;
    }
    WaitForFinished(spy, &finished);
    return finished;
}

void HttpClientTlsTest::sendsTheSameRequestOverTls_data() {
    QTest::addColumn<bool>("head");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("request"); // %1: the port

    QTest::newRow("get by name")
        << false << "game.example"
        << "GET /status/server.dat HTTP/1.0\r\nHost: game.example:%1\r\n\r\n";
    QTest::newRow("head by name")
        << true << "game.example"
        << "HEAD /status/server.dat HTTP/1.0\r\nHost: game.example:%1\r\n\r\n";
    QTest::newRow("get by address")
        << false << "127.0.0.1"
        << "GET /status/server.dat HTTP/1.0\r\nHost: 127.0.0.1:%1\r\n\r\n";
}

// TLS changes nothing of the exchange inside it: one connection, the HTTP/1.0 request of plain
// HTTP, the body stored as it came.
void HttpClientTlsTest::sendsTheSameRequestOverTls() {
    QFETCH(bool, head);
    QFETCH(QString, host);
    QFETCH(QString, request);
    QVERIFY(Serve(QStringLiteral("good.pem")));
    // Trusts only the test authority loaded from its PEM file.
    client_->SetCaCertificates(*kevrola::net::LoadCaFile(pki_.Authority()));

    const Finished finished =
        Run(head, server_->Address(QStringLiteral("/status/server.dat"), host));
    QVERIFY2(finished.ok, qPrintable(finished.error));
    QCOMPARE(server_->Requests(), QList<QByteArray>{request.arg(server_->Port()).toLatin1()});
    QCOMPARE(server_->ConnectionCount(), 1);
    // GET creates the file and HEAD does not.
    QCOMPARE(QFile::exists(dir_->filePath(QStringLiteral("server.dat"))), !head);
    if (!head)
        QCOMPARE(ContentOf(dir_->filePath(QStringLiteral("server.dat"))), Status);
}

void HttpClientTlsTest::verifiesTheCertificate_data() {
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<bool>("trustAuthority");
    QTest::addColumn<bool>("head");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("reason"); // empty: the request succeeds

    const QString game = QStringLiteral("game.example");
    const QString ip = QStringLiteral("127.0.0.1");
    // Each row gives the served certificate, whether its issuer is trusted, HEAD or GET, the host
    // asked for, and the expected start of the error.
    QTest::newRow("good, authority trusted") << "good.pem" << true << false << game << "";
    QTest::newRow("good, by address") << "good.pem" << true << false << ip << "";
    QTest::newRow("good, authority not trusted")
        << "good.pem" << false << false << game << "certificate for game.example is not trusted";
    QTest::newRow("unknown authority") << "untrusted.pem" << true << false << game
                                       << "certificate for game.example is not trusted";
    QTest::newRow("expired") << "expired.pem" << true << false << game
                             << "certificate for game.example expired on ";
    QTest::newRow("expired, probe")
        << "expired.pem" << true << true << game << "certificate for game.example expired on ";
    QTest::newRow("wrong host") << "wrong-host.pem" << true << false << game
                                << "certificate for game.example is issued for other.example";
    QTest::newRow("self-signed")
        << "self-signed.pem" << false << false << game
        << "certificate for game.example is not trusted: it is self-signed";
    // A self-signed certificate passes when its own file is the trusted set.
    QTest::newRow("self-signed, trusted through its own file")
        << "self-signed.pem" << true << false << game << "";
    // The common name is what the TLS library still matches; browsers and Go no longer do.
    QTest::newRow("common name only, by name")
        << "cn-only.pem" << true << false << game
        << "certificate for game.example names its host only in the common name, with no "
           "subjectAltName";
    QTest::newRow("common name only, by address")
        << "cn-only.pem" << true << false << ip
        << "certificate for 127.0.0.1 names its host only in the common name";
    QTest::newRow("common name names the host, subjectAltName another")
        << "cn-not-san.pem" << true << false << game
        << "certificate for game.example is issued for other.example";
    QTest::newRow("an address as a DNS name")
        << "ip-as-name.pem" << true << false << ip
        << "certificate for 127.0.0.1 names the address only as a DNS name";
    QTest::newRow("wildcard, one label") << "wildcard.pem" << true << false << "www.game.example"
                                         << "";
    QTest::newRow("wildcard, two labels")
        << "wildcard.pem" << true << false << "a.www.game.example"
        << "certificate for a.www.game.example is issued for *.game.example";
    QTest::newRow("wildcard, the parent itself")
        << "wildcard.pem" << true << false << game
        << "certificate for game.example is issued for *.game.example";
}

// A refused certificate fails the request before anything is sent or stored: the server sees no
// request, and the body file is left as it was.
void HttpClientTlsTest::verifiesTheCertificate() {
    QFETCH(QString, certificate);
    QFETCH(bool, trustAuthority);
    QFETCH(bool, head);
    QFETCH(QString, host);
    QFETCH(QString, reason);
    QVERIFY(Serve(certificate));
    if (trustAuthority) {
        // A self-signed certificate is trusted through its own file; all others through the
        // authority.
        const QString file = certificate == QLatin1String("self-signed.pem")
                                 ? pki_.Path(certificate)
                                 : pki_.Authority();
        client_->SetCaCertificates(*kevrola::net::LoadCaFile(file));
    }
    const QString body = dir_->filePath(QStringLiteral("server.dat"));
    // Pre-filled content that a refused or HEAD request must leave untouched.
    WriteFile(body, "previous\n");

    const Finished finished =
        Run(head, server_->Address(QStringLiteral("/status/server.dat"), host));
    if (reason.isEmpty()) {
        QVERIFY2(finished.ok, qPrintable(finished.error));
        QCOMPARE(ContentOf(body), head ? QByteArray("previous\n") : Status);
        return;
    }
    QVERIFY(!finished.ok);
    // Wine's Schannel does not tell a certificate signed by itself from one whose issuer is
    // unknown: refused all the same, with the other reason.
    if (UnderWine() && certificate == QLatin1String("self-signed.pem"))
        reason = QStringLiteral("certificate for game.example is not trusted");
    // startsWith, because the expiry message goes on with a date.
    QVERIFY2(finished.error.startsWith(reason), qPrintable(finished.error));
    // The server received no request at all, so refusal happened during the handshake check.
    QVERIFY(server_->Requests().isEmpty());
    QCOMPARE(ContentOf(body), QByteArray("previous\n"));
}

void HttpClientTlsTest::refusesACaFileWithoutCertificates_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // written unless the name is "missing"
    QTest::addColumn<QString>("reason");

    // "missing" is never written, so the file does not exist and reading it fails.
    QTest::newRow("missing") << "missing" << QByteArray() << "cannot read";
    QTest::newRow("empty") << "empty.pem" << QByteArray() << "holds no PEM certificate";
    QTest::newRow("a key, no certificate")
        << "key.pem" << QByteArray("key") << "holds no PEM certificate";
    QTest::newRow("garbage") << "garbage.pem"
                             << QByteArray("-----BEGIN CERTIFICATE-----\nnot base64\n"
                                           "-----END CERTIFICATE-----\n")
                             << "holds no PEM certificate";
}

void HttpClientTlsTest::refusesACaFileWithoutCertificates() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const QString path = dir_->filePath(name);
    // The real key file is PEM but holds no certificate.
    if (name == QLatin1String("key.pem"))
        QVERIFY(QFile::copy(pki_.Key(), path));
    else if (name != QLatin1String("missing"))
        WriteFile(path, content);
    QString error;
    // LoadCaFile yields nothing and fills the error text naming the cause.
    QVERIFY(!kevrola::net::LoadCaFile(path, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

QTEST_GUILESS_MAIN(HttpClientTlsTest)
#include "HttpClientTlsTest.moc"
