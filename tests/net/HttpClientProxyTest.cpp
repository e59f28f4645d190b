#include "net/HttpClient.h"
#include "net/NetTestTools.h"
#include "net/ProxyChoice.h"
#include "net/TlsFailure.h"
#include "support/TestHttpServer.h"
#include "support/TestPki.h"
#include "support/TestProxy.h"

#include <QtTest>

using namespace kevrola::test;
using kevrola::net::HttpAddress;
using kevrola::net::HttpClient;
using kevrola::net::ProxySetting;

namespace {

const QByteArray Status = "[USERS]\r\n1,2,alice\r\n";
// "user:hunter2"
const QByteArray GoodAuthorization = "Basic dXNlcjpodW50ZXIy";

kevrola::net::Resolver GameResolver() {
    return [](const QString& host, kevrola::net::ResolveDone done) {
        if (host == QLatin1String("game.example") || host == QLatin1String("localhost"))
            done({QHostAddress(QHostAddress::LocalHost)}, QString());
        else
            done({}, QStringLiteral("Host not found"));
    };
}

kevrola::net::Environment Variables(const QStringList& assignments) {
    return [assignments](const char* name) {
        const QString prefix = QLatin1String(name) + u'=';
        for (const QString& assignment : assignments) {
            if (assignment.startsWith(prefix))
                return assignment.mid(prefix.size());
        }
        return QString();
    };
}

} // namespace

class HttpClientProxyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void goesThroughTheProxy_data();
    void goesThroughTheProxy();
    void choosesTheProxyAsCurlDoes_data();
    void choosesTheProxyAsCurlDoes();
    void neverShowsThePassword_data();
    void neverShowsThePassword();
    void refusesARedirectHomeThroughTheProxy_data();
    void refusesARedirectHomeThroughTheProxy();

private:
    QString Fill(QString text) const;

    TestPki pki_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TestHttpServer> plain_;
    std::unique_ptr<TestHttpServer> tls_;
    std::unique_ptr<TestProxy> proxy_;
    std::unique_ptr<HttpClient> client_;
};

void HttpClientProxyTest::initTestCase() {
    QString error;
    if (!pki_.Load(&error))
        QSKIP(qPrintable(error));
}

void HttpClientProxyTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    plain_ = std::make_unique<TestHttpServer>();
    tls_ = std::make_unique<TestHttpServer>();
    QVERIFY(tls_->UseTls(pki_.Path(QStringLiteral("good.pem")), pki_.Key()));
    for (TestHttpServer* server : {plain_.get(), tls_.get()}) {
        QVERIFY(server->Listen());
        server->SetStatusBody(Status);
    }
    proxy_ = std::make_unique<TestProxy>();
    QVERIFY(proxy_->Listen());
    client_ = std::make_unique<HttpClient>();
    client_->SetResolver(GameResolver());
    client_->SetCaCertificates(*kevrola::net::LoadCaFile(pki_.Authority()));
}

void HttpClientProxyTest::cleanup() {
    client_.reset();
    proxy_.reset();
    plain_.reset();
    tls_.reset();
    dir_.reset();
}

// %X: the proxy's port, %P: the plain server's, %S: the TLS server's, %C: a closed one.
QString HttpClientProxyTest::Fill(QString text) const {
    text.replace(QLatin1String("%X"), QString::number(proxy_->Port()));
    text.replace(QLatin1String("%P"), QString::number(plain_->Port()));
    text.replace(QLatin1String("%S"), QString::number(tls_->Port()));
    text.replace(QLatin1String("%C"), QString::number(ClosedPort()));
    return text;
}

void HttpClientProxyTest::goesThroughTheProxy_data() {
    QTest::addColumn<QString>("setting"); // as --proxy takes it; empty: automatic
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("authorization"); // whether the proxy asks for credentials
    QTest::addColumn<QString>("proxySees");  // the request header; empty: no request
    QTest::addColumn<QString>("error");      // part of the message; empty: success

    const QString plain = QStringLiteral("127.0.0.1:%P/status.txt");
    const QString tls = QStringLiteral("https://game.example:%S/status.txt");
    const QString absolute =
        QStringLiteral("GET http://127.0.0.1:%P/status.txt HTTP/1.0\r\nHost: 127.0.0.1:%P\r\n\r\n");
    const QString connect =
        QStringLiteral("CONNECT game.example:%S HTTP/1.0\r\nHost: game.example:%S\r\n\r\n");

    QTest::newRow("plain, given") << "http://127.0.0.1:%X" << QStringList{} << plain << false
                                  << absolute << "";
    QTest::newRow("https, given") << "127.0.0.1:%X" << QStringList{} << tls << false << connect
                                  << "";
    QTest::newRow("plain, http_proxy")
        << "" << QStringList{"http_proxy=http://127.0.0.1:%X"} << plain << false << absolute << "";
    QTest::newRow("https, HTTPS_PROXY")
        << "" << QStringList{"HTTPS_PROXY=127.0.0.1:%X"} << tls << false << connect << "";
    QTest::newRow("no_proxy names the host")
        << "" << QStringList{"http_proxy=http://127.0.0.1:%X", "no_proxy=localhost,127.0.0.1"}
        << plain << false << ""
        << "";
    QTest::newRow("NO_PROXY names the domain")
        << "" << QStringList{"https_proxy=http://127.0.0.1:%X", "NO_PROXY=.example"} << tls << false
        << ""
        << "";
    QTest::newRow("none overrides the environment")
        << "none" << QStringList{"http_proxy=http://127.0.0.1:%X"} << plain << false << ""
        << "";
    QTest::newRow("given overrides no_proxy")
        << "http://127.0.0.1:%X" << QStringList{"no_proxy=*"} << plain << false << absolute << "";
    QTest::newRow("plain, 407") << "http://127.0.0.1:%X" << QStringList{} << plain << true
                                << absolute
                                << "the proxy 127.0.0.1:%X asks for authentication (407)";
    QTest::newRow("https, 407") << "http://127.0.0.1:%X" << QStringList{} << tls << true << connect
                                << "the proxy 127.0.0.1:%X asks for authentication (407)";
    QTest::newRow("plain, credentials")
        << "http://user:hunter2@127.0.0.1:%X" << QStringList{} << plain << true
        << "GET http://127.0.0.1:%P/status.txt HTTP/1.0\r\nHost: 127.0.0.1:%P\r\n"
           "Proxy-Authorization: Basic dXNlcjpodW50ZXIy\r\n\r\n"
        << "";
    QTest::newRow("https, credentials from the environment")
        << "" << QStringList{"https_proxy=http://user:hunter2@127.0.0.1:%X"} << tls << true
        << "CONNECT game.example:%S HTTP/1.0\r\nHost: game.example:%S\r\n"
           "Proxy-Authorization: Basic dXNlcjpodW50ZXIy\r\n\r\n"
        << "";
    QTest::newRow("wrong credentials")
        << "http://user:wrong@127.0.0.1:%X" << QStringList{} << tls << true << ""
        << "the proxy 127.0.0.1:%X refused the credentials";
    QTest::newRow("proxy not there")
        << "http://127.0.0.1:%C" << QStringList{} << plain << false << ""
        << "connection refused by the proxy 127.0.0.1:";
    QTest::newRow("unusable proxy in the environment")
        << "" << QStringList{"http_proxy=socks5://user:secret@127.0.0.1:%X"} << plain << false << ""
        << "http_proxy in the environment: invalid proxy \"socks5://user:***@";
}

// Credentials reach the proxy and nothing else: no message and no server ever sees them.
void HttpClientProxyTest::goesThroughTheProxy() {
    QFETCH(QString, setting);
    QFETCH(QStringList, environment);
    QFETCH(QString, address);
    QFETCH(bool, authorization);
    QFETCH(QString, proxySees);
    QFETCH(QString, error);

    for (QString& assignment : environment)
        assignment = Fill(assignment);
    const std::optional<ProxySetting> parsed = kevrola::net::ParseProxySetting(Fill(setting));
    QVERIFY(parsed);
    client_->SetProxy(*parsed);
    client_->SetEnvironment(Variables(environment));
    if (authorization)
        proxy_->RequireAuthorization(GoodAuthorization);

    const QString file = dir_->filePath(QStringLiteral("server.dat"));
    QSignalSpy spy(client_.get(), &HttpClient::finished);
    QVERIFY(client_->Get(Fill(address), file));
    Finished finished;
    WaitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;

    if (!proxySees.isEmpty())
        QCOMPARE(proxy_->Requests().value(0), Fill(proxySees).toLatin1());
    else if (error.isEmpty())
        QVERIFY(proxy_->Requests().isEmpty());
    if (error.isEmpty()) {
        QVERIFY2(finished.ok, qPrintable(finished.error));
        QCOMPARE(ContentOf(file), Status);
        TestHttpServer* server =
            address.startsWith(QLatin1String("https")) ? tls_.get() : plain_.get();
        QCOMPARE(server->Requests().size(), 1);
        QVERIFY(!server->Requests().constFirst().contains("Proxy-"));
        QVERIFY(server->Requests().constFirst().startsWith("GET /status.txt HTTP/1.0\r\n"));
        return;
    }
    QVERIFY(!finished.ok);
    QVERIFY2(finished.error.contains(Fill(error)), qPrintable(finished.error));
    QVERIFY2(!finished.error.contains(QLatin1String("hunter2")) &&
                 !finished.error.contains(QLatin1String("wrong")) &&
                 !finished.error.contains(QLatin1String("secret")),
             qPrintable(finished.error));
    QVERIFY(!QFile::exists(file));
    QVERIFY(plain_->Requests().isEmpty() && tls_->Requests().isEmpty());
}

void HttpClientProxyTest::choosesTheProxyAsCurlDoes_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("proxy"); // endpoint; empty: direct

    const QString http = QStringLiteral("game.example/s");
    const QString https = QStringLiteral("https://game.example/s");
    QTest::newRow("nothing set") << http << QStringList{} << "";
    QTest::newRow("HTTP_PROXY is not read, as in CGI")
        << http << QStringList{"HTTP_PROXY=p:1"} << "";
    QTest::newRow("http_proxy is not for https") << https << QStringList{"http_proxy=p:1"} << "";
    QTest::newRow("https_proxy before HTTPS_PROXY")
        << https << QStringList{"https_proxy=p:1", "HTTPS_PROXY=q:2"} << "p:1";
    QTest::newRow("all_proxy as the last resort") << http << QStringList{"ALL_PROXY=q:2"} << "q:2";
    QTest::newRow("the scheme's own before all_proxy")
        << http << QStringList{"all_proxy=q:2", "http_proxy=p:1"} << "p:1";
    QTest::newRow("default port") << http << QStringList{"http_proxy=http://p"} << "p:1080";
    QTest::newRow("no_proxy star") << http << QStringList{"http_proxy=p:1", "no_proxy=*"} << "";
    QTest::newRow("no_proxy suffix with blanks")
        << http << QStringList{"http_proxy=p:1", "no_proxy=other, example"} << "";
    QTest::newRow("no_proxy names no part of a label")
        << http << QStringList{"http_proxy=p:1", "no_proxy=ame.example"} << "p:1";
    QTest::newRow("no_proxy before NO_PROXY")
        << http << QStringList{"http_proxy=p:1", "no_proxy=other", "NO_PROXY=game.example"}
        << "p:1";
    QTest::newRow("no_proxy subnet")
        << "10.1.2.3/s" << QStringList{"http_proxy=p:1", "no_proxy=10.0.0.0/8"} << "";
    QTest::newRow("no_proxy ipv6")
        << "[::1]:81/s" << QStringList{"http_proxy=p:1", "no_proxy=[::1]"} << "";
    QTest::newRow("no_proxy other address")
        << "10.1.2.3/s" << QStringList{"http_proxy=p:1", "no_proxy=10.1.2.4"} << "p:1";
}

void HttpClientProxyTest::choosesTheProxyAsCurlDoes() {
    QFETCH(QString, address);
    QFETCH(QStringList, environment);
    QFETCH(QString, proxy);
    const std::optional<HttpAddress> target = HttpAddress::Parse(address);
    QVERIFY(target);
    const kevrola::net::ProxyChoice choice =
        kevrola::net::ChooseProxy(ProxySetting{}, *target, Variables(environment));
    QVERIFY2(choice.error.isEmpty(), qPrintable(choice.error));
    QCOMPARE(choice.proxy ? choice.proxy->Endpoint() : QString(), proxy);
}

void HttpClientProxyTest::neverShowsThePassword_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");
    QTest::addColumn<QString>("endpoint"); // empty: refused
    QTest::addColumn<QString>("password"); // as read; never in a message

    QTest::newRow("plain") << "http://bob:secret@proxy.example:3128"
                           << "http://bob:***@proxy.example:3128"
                           << "proxy.example:3128"
                           << "secret";
    QTest::newRow("a slash") << "http://bob:pa/ss@proxy.example:3128"
                             << "http://bob:***@proxy.example:3128"
                             << "proxy.example:3128"
                             << "pa/ss";
    QTest::newRow("a scheme") << "http://bob:pa://ss@proxy.example"
                              << "http://bob:***@proxy.example"
                              << "proxy.example:1080"
                              << "pa://ss";
    QTest::newRow("a scheme, none before it") << "bob:pa://ss@proxy.example/"
                                              << "bob:***@proxy.example/"
                                              << "proxy.example:1080"
                                              << "pa://ss";
    QTest::newRow("an at sign") << "http://bob:p@ss@proxy.example"
                                << "http://bob:***@proxy.example"
                                << "proxy.example:1080"
                                << "p@ss";
    QTest::newRow("escaped") << "HTTP://bob:pa%2Fss@[::1]:3128/"
                             << "HTTP://bob:***@[::1]:3128/"
                             << "[::1]:3128"
                             << "pa/ss";
    QTest::newRow("blanks around") << "  http://bob:secret@proxy.example  "
                                   << "  http://bob:***@proxy.example  "
                                   << "proxy.example:1080"
                                   << "secret";
    QTest::newRow("empty password") << "http://bob:@proxy.example"
                                    << "http://bob:***@proxy.example"
                                    << "proxy.example:1080"
                                    << "";
    QTest::newRow("no password") << "http://bob@proxy.example"
                                 << "http://bob@proxy.example"
                                 << "proxy.example:1080"
                                 << "";
    QTest::newRow("other scheme, a slash") << "socks5://bob:pa/ss@proxy.example"
                                           << "socks5://bob:***@proxy.example"
                                           << ""
                                           << "pa/ss";
    QTest::newRow("bad port, a slash") << "http://bob:pa/ss@proxy.example:99999"
                                       << "http://bob:***@proxy.example:99999"
                                       << ""
                                       << "pa/ss";
    QTest::newRow("a path after the host") << "http://bob:secret@proxy.example/x"
                                           << "http://bob:***@proxy.example/x"
                                           << ""
                                           << "secret";
    QTest::newRow("no host") << "http://bob:pa/ss@"
                             << "http://bob:***@"
                             << ""
                             << "pa/ss";
    QTest::newRow("no user") << "http://:secret@proxy.example"
                             << "http://:***@proxy.example"
                             << ""
                             << "secret";
}

// Whatever the form, and wherever it comes from: the proxy's messages and the environment's
// show the URL with its password masked.
void HttpClientProxyTest::neverShowsThePassword() {
    QFETCH(QString, text);
    QFETCH(QString, masked);
    QFETCH(QString, endpoint);
    QFETCH(QString, password);
    QCOMPARE(kevrola::net::MaskedProxyText(text), masked);
    QString error;
    const std::optional<kevrola::net::ProxyServer> server =
        kevrola::net::ParseProxyUrl(text, &error);
    const auto secretIn = [&](const QString& message) {
        return !password.isEmpty() && message.contains(password);
    };
    if (endpoint.isEmpty()) {
        QVERIFY(!server);
        QVERIFY2(error.contains(masked.trimmed()) && !secretIn(error), qPrintable(error));
        const HttpAddress target = *HttpAddress::Parse(QStringLiteral("https://game.example/s"));
        for (const char* variable : {"https_proxy", "all_proxy"}) {
            const kevrola::net::ProxyChoice choice = kevrola::net::ChooseProxy(
                ProxySetting{}, target,
                Variables({QLatin1String(variable) + QLatin1Char('=') + text}));
            QVERIFY2(choice.error.startsWith(QLatin1String(variable)) && !secretIn(choice.error),
                     qPrintable(choice.error));
        }
        return;
    }
    QVERIFY2(server, qPrintable(error));
    QCOMPARE(server->Endpoint(), endpoint);
    QCOMPARE(server->password, password);
    QCOMPARE(server->user, QStringLiteral("bob"));
}

void HttpClientProxyTest::refusesARedirectHomeThroughTheProxy_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("error"); // empty: followed

    QTest::newRow("from a name to an address at home")
        << "game.example:%P/status.txt"
        << "http://127.0.0.1:%P/final"
        << "refused the redirect from http://game.example:%P/status.txt to "
           "http://127.0.0.1:%P/final: it leads from a public address to 127.0.0.1";
    QTest::newRow("from a name to localhost") << "game.example:%P/status.txt"
                                              << "http://localhost:%P/final"
                                              << "it leads from a public address to localhost";
    QTest::newRow("from a name to a private address in IPv6 form")
        << "game.example:%P/status.txt"
        << "http://[::ffff:192.168.0.1]:%P/final"
        << "it leads from a public address to ::ffff:192.168.0.1";
    QTest::newRow("from home to home") << "127.0.0.1:%P/status.txt"
                                       << "http://localhost:%P/final"
                                       << "";
}

// Through a proxy the names are the proxy's to resolve: what an address or a name says of itself
// is all the client knows, and it is enough for these.
void HttpClientProxyTest::refusesARedirectHomeThroughTheProxy() {
    QFETCH(QString, start);
    QFETCH(QString, location);
    QFETCH(QString, error);
    client_->SetProxy(*kevrola::net::ParseProxySetting(proxy_->Url()));
    plain_->Enqueue(Step::Respond(
        TestHttpServer::HttpAnswer(302, "moved\n", {"Location: " + Fill(location).toLatin1()})));
    const QString file = dir_->filePath(QStringLiteral("server.dat"));
    QSignalSpy spy(client_.get(), &HttpClient::finished);
    QVERIFY(client_->Get(Fill(start), file));
    Finished finished;
    WaitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;
    if (error.isEmpty()) {
        QVERIFY2(finished.ok, qPrintable(finished.error));
        QCOMPARE(proxy_->Requests().size(), 2);
        return;
    }
    QVERIFY(!finished.ok);
    QVERIFY2(finished.error.contains(Fill(error)), qPrintable(finished.error));
    QCOMPARE(proxy_->Requests().size(), 1);
    QVERIFY(!QFile::exists(file));
}

QTEST_GUILESS_MAIN(HttpClientProxyTest)
#include "HttpClientProxyTest.moc"
