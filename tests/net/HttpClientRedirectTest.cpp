#include "net/HttpClient.h"
#include "net/NetTestTools.h"
#include "net/Redirect.h"
#include "net/TlsFailure.h"
#include "support/TestHttpServer.h"
#include "support/TestPki.h"

#include <QtTest>

using namespace kevrola::test;
using kevrola::net::HttpAddress;
using kevrola::net::HttpClient;

namespace {

// Body of a successful last answer, served by /final and by /status/server.dat on game.example; a
// followed chain must leave exactly these bytes in the file.
const QByteArray Final = "[USERS]\r\n1,2,final\r\n";
// What every redirect carries as its body: it must never become the status file.
const QByteArray RedirectPage = "<html>moved</html>\n";
// Delay before each answer on the /slow/ routes; five of them add up to 1500 ms, which exceeds the
// 1000 ms timeout used in oneDeadlineCoversEveryHop.
constexpr std::chrono::milliseconds SlowHop{300};

kevrola::net::Resolver GameResolver() {
    return [](const QString& host, kevrola::net::ResolveDone done) {
        if (host == QLatin1String("game.example") || host == QLatin1String("localhost"))
            done({QHostAddress(QHostAddress::LocalHost)}, QString());
        else if (host == QLatin1String("lan.example"))
            done({QHostAddress(QHostAddress::LocalHostIPv6)}, QString());
        else
            done({}, QStringLiteral("Host not found"));
    };
}

// Builds an answer with the given status, the RedirectPage body and a Location header, so /code/N
// can produce any status code.
QByteArray Redirect(int status, const QByteArray& location) {
    return TestHttpServer::HttpAnswer(status, RedirectPage, {"Location: " + location});
}

// Second space-separated token of the request line, e.g. "GET /chain/3 HTTP/1.1" gives "/chain/3";
// with no space, value(1) is empty and the request falls through to the 404 route.
QByteArray PathOf(const QByteArray& request) {
    return request.split(' ').value(1);
}

} // namespace

// Each test function runs against the servers and client that init creates for it.
class HttpClientRedirectTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void followsRedirects_data();
    void followsRedirects();
    void remembersAPermanentMoveForTheRun();
    void oneDeadlineCoversEveryHop();
    void tellsOfEveryChangeOfHostOrPortOnce();
    void refusesARedirectFromTheInternetHome_data();
    void refusesARedirectFromTheInternetHome();
    void namesTheChange_data();
    void namesTheChange();
    void resolvesLocations_data();
    void resolvesLocations();

private:
    // The servers answer by path; %P in an answer is the plain server's port, %S the TLS one's,
    // %H the port of the one on ::1.
    QByteArray Route(const QByteArray& request) const;
    // Replaces the port placeholders in test text, both in URLs and in expected messages, because
    // data rows are written before any port is known; %H stays as written when there is no ::1
    // server.
    QString Url(const QString& text) const;

    // Loaded once per run in initTestCase; it supplies the TLS server's certificate and key and
    // the authority file the client trusts.
    TestPki pki_;
    // A new folder for each test function, so every test starts from its own server.dat.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TestHttpServer> plain_;
    std::unique_ptr<TestHttpServer> tls_;
    // On ::1, which stands for the user's own network where 127.0.0.1 stands for the Internet.
    std::unique_ptr<TestHttpServer> home_;
    std::unique_ptr<HttpClient> client_;
};

// If the certificates cannot be loaded, the whole test case is skipped instead of failing.
void HttpClientRedirectTest::initTestCase() {
    QString error;
    if (!pki_.Load(&error))
        QSKIP(qPrintable(error));
}

void HttpClientRedirectTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    plain_ = std::make_unique<TestHttpServer>();
    tls_ = std::make_unique<TestHttpServer>();
    // TLS is configured before Listen, so the server is serving TLS from its first connection.
    QVERIFY(tls_->UseTls(pki_.Path(QStringLiteral("good.pem")), pki_.Key()));
    QVERIFY(plain_->Listen());
    QVERIFY(tls_->Listen());
    home_ = std::make_unique<TestHttpServer>();
    // A machine without IPv6 has no such server; the test that needs it skips.
    if (!home_->Listen(0, QHostAddress(QHostAddress::LocalHostIPv6)))
        home_.reset();
    // home_.get() is null when ::1 could not be bound, hence the check inside the loop.
    for (TestHttpServer* server : {plain_.get(), tls_.get(), home_.get()}) {
        if (!server)
            continue;
        // Every responder calls Route, which reads the ports of all three servers, so each server
        // must be listening before any request arrives.
        server->SetResponder([this](const QByteArray& request) {
            // A server that takes its time over every redirect of a chain.
            if (PathOf(request).startsWith("/slow/"))
                return Step::Later(SlowHop, Route(request));
            return Step::Respond(Route(request));
        });
    }
    client_ = std::make_unique<HttpClient>();
    // All host names go through GameResolver, so no real name lookup takes place.
    client_->SetResolver(GameResolver());
    client_->SetCaCertificates(*kevrola::net::LoadCaFile(pki_.Authority()));
}

// Tears down in order: the client first, then the servers, then the folder with the file.
void HttpClientRedirectTest::cleanup() {
    client_.reset();
    plain_.reset();
    tls_.reset();
    home_.reset();
    dir_.reset();
}

QString HttpClientRedirectTest::Url(const QString& text) const {
    QString url = text;
    url.replace(QLatin1String("%P"), QString::number(plain_->Port()));
    url.replace(QLatin1String("%S"), QString::number(tls_->Port()));
    if (home_)
        url.replace(QLatin1String("%H"), QString::number(home_->Port()));
    return url;
}

// Unknown paths get a 404. Placeholders are replaced in the whole answer after it is built, so
// Location headers carry the real ports.
QByteArray HttpClientRedirectTest::Route(const QByteArray& request) const {
    const QByteArray path = PathOf(request);
    QByteArray answer;
    if (path == "/status/server.dat")
        answer = request.contains("Host: game.example")
                     ? TestHttpServer::HttpAnswer(200, Final)
                     : Redirect(301, "https://game.example:%S/status/server.dat");
    else if (path == "/final")
        answer = TestHttpServer::HttpAnswer(200, request.startsWith("HEAD") ? QByteArray() : Final);
    else if (path.startsWith("/code/"))
        answer = Redirect(path.mid(6).toInt(), "http://127.0.0.1:%P/final");
    else if (path == "/relative")
        answer = Redirect(302, "final");
    else if (path == "/root-relative")
        answer = Redirect(307, "/final");
    else if (path == "/scheme-relative")
        answer = Redirect(302, "//127.0.0.1:%P/final#top");
    else if (path == "/to-https")
        answer = Redirect(301, "https://game.example:%S/final");
    else if (path == "/to-http")
        answer = Redirect(302, "http://127.0.0.1:%P/final");
    else if (path == "/other-host")
        answer = Redirect(302, "http://localhost:%P/final");
    else if (path == "/bounce")
        answer = Redirect(302, "http://localhost:%P/bounce-back");
    else if (path == "/bounce-back")
        answer = Redirect(302, "https://localhost:%S/final");
    else if (path == "/to-home")
        answer = Redirect(302, "http://[::1]:%H/final");
    else if (path == "/to-lan")
        answer = Redirect(307, "http://lan.example:%H/final");
    else if (path == "/via-localhost")
        answer = Redirect(302, "http://localhost:%P/to-home");
    else if (path == "/home-to-home")
        answer = Redirect(302, "/final");
    else if (path == "/home-to-public")
        answer = Redirect(302, "http://127.0.0.1:%P/final");
    else if (path == "/loop-a")
        answer = Redirect(302, "/loop-b");
    else if (path == "/loop-b")
        answer = Redirect(302, "/loop-a");
    else if (path.startsWith("/slow/")) {
        // Counts down, e.g. /slow/3 goes to /slow/2, then /slow/1, then /final: three redirects
        // plus the final answer.
        const int left = path.mid(6).toInt();
        answer = Redirect(302, left <= 1 ? QByteArray("/final")
                                         : "/slow/" + QByteArray::number(left - 1));
    } else if (path.startsWith("/chain/")) {
        // The same countdown without any delay; /chain/5 means five redirects and six requests.
        const int left = path.mid(7).toInt();
        answer = Redirect(302, left <= 1 ? QByteArray("/final")
                                         : "/chain/" + QByteArray::number(left - 1));
    } else if (path == "/no-location")
        answer = TestHttpServer::HttpAnswer(302, RedirectPage);
    else if (path == "/ftp-location")
        answer = Redirect(302, "ftp://127.0.0.1/final");
    else if (path == "/300")
        answer = Redirect(300, "/final");
    else
        answer = TestHttpServer::HttpAnswer(404, "no such route\n");
    answer.replace("%P", QByteArray::number(plain_->Port()));
    answer.replace("%S", QByteArray::number(tls_->Port()));
    if (home_)
        answer.replace("%H", QByteArray::number(home_->Port()));
    return answer;
}

// Error column: a part that the failure message must contain. Connections column: the number of
// connections accepted by the plain and TLS servers, one for each request the client made.
void HttpClientRedirectTest::followsRedirects_data() {
    QTest::addColumn<bool>("head");
    QTest::addColumn<QString>("start"); // %P, %S: the servers' ports
    QTest::addColumn<QString>("error"); // part of the message; empty: the request succeeds
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("connections"); // of both servers together

    const QString plain = QStringLiteral("127.0.0.1:%P");
    // Every followed code costs two connections, the redirect and /final.
    for (int code : {301, 302, 303, 307, 308})
        QTest::addRow("%d, absolute", code)
            << false << plain + "/code/" + QString::number(code) << "" << Final << 2;
    // A Head probe follows the redirect too, but writes nothing, so the file keeps its earlier
    // content.
    QTest::newRow("301, probe") << true << plain + "/code/301"
                                << "" << QByteArray() << 2;
    QTest::newRow("relative") << false << plain + "/relative"
                              << "" << Final << 2;
    QTest::newRow("root-relative") << false << plain + "/root-relative"
                                   << "" << Final << 2;
    QTest::newRow("scheme-relative, fragment dropped") << false << plain + "/scheme-relative"
                                                       << "" << Final << 2;
    QTest::newRow("http to https followed") << false << plain + "/to-https"
                                            << "" << Final << 2;
    QTest::newRow("http to https, probe") << true << plain + "/to-https"
                                          << "" << QByteArray() << 2;
    // Only the TLS server is contacted; the plain target is refused before it is asked.
    QTest::newRow("https to http refused")
        << false << "https://game.example:%S/to-http"
        << "refused the redirect from https://game.example:%S/to-http to "
           "http://127.0.0.1:%P/final: it leaves HTTPS for plain HTTP"
        << QByteArray() << 1;
    QTest::newRow("another host followed") << false << plain + "/other-host"
                                           << "" << Final << 2;
    // Two requests are made, /loop-a and /loop-b; the loop is detected when /loop-b points back to
    // /loop-a, before a third request.
    QTest::newRow("loop") << false << plain + "/loop-a"
                          << "redirect loop: http://127.0.0.1:%P/loop-b leads back to "
                             "http://127.0.0.1:%P/loop-a"
                          << QByteArray() << 2;
    QTest::newRow("five hops") << false << plain + "/chain/5"
                               << "" << Final << 6;
    // /chain/6 through /chain/1 are six requests; the redirect from /chain/1 would be the sixth,
    // so it is refused and /final is never asked.
    QTest::newRow("six hops") << false << plain + "/chain/6"
                              << "more than 5 redirects starting at http://127.0.0.1:%P/chain/6"
                              << QByteArray() << 6;
    QTest::newRow("six hops, probe") << true << plain + "/chain/6"
                                     << "more than 5 redirects" << QByteArray() << 6;
    QTest::newRow("no location") << false << plain + "/no-location"
                                 << "http://127.0.0.1:%P/no-location answered with redirect 302 "
                                    "but no Location"
                                 << QByteArray() << 1;
    QTest::newRow("unusable location")
        << false << plain + "/ftp-location"
        << "redirect 302 to an unusable Location" << QByteArray() << 1;
    // A 300 is not followed: its own body, RedirectPage, becomes the file after a single
    // connection.
    QTest::newRow("300 is an answer of its own") << false << plain + "/300"
                                                 << "" << RedirectPage << 1;
}

// Only the last answer's body becomes the file; a redirect that fails leaves the file as the
// previous poll left it.
void HttpClientRedirectTest::followsRedirects() {
    QFETCH(bool, head);
    QFETCH(QString, start);
    QFETCH(QString, error);
    QFETCH(QByteArray, body);
    QFETCH(int, connections);

    const QString file = dir_->filePath(QStringLiteral("server.dat"));
    // The file is pre-filled so that a request that leaves it alone can be detected.
    WriteFile(file, "previous\n");
    QSignalSpy spy(client_.get(), &HttpClient::finished);
    // A Head call takes no file argument.
    QVERIFY(head ? client_->Head(Url(start)) : client_->Get(Url(start), file));
    Finished finished;
    WaitForFinished(spy, &finished);
    // Stops here when waiting for the finished signal has already recorded a failure.
    if (QTest::currentTestFailed())
        return;

    if (error.isEmpty()) {
        QVERIFY2(finished.ok, qPrintable(finished.error));
        QCOMPARE(ContentOf(file), head ? QByteArray("previous\n") : body);
    } else {
        QVERIFY(!finished.ok);
        // Expected messages contain port placeholders, so they are expanded the same way as the
        // start URL.
        QVERIFY2(finished.error.contains(Url(error)), qPrintable(finished.error));
        QCOMPARE(ContentOf(file), QByteArray("previous\n"));
    }
    QCOMPARE(plain_->ConnectionCount() + tls_->ConnectionCount(), connections);
}

// A 301 or 308 is taken for the rest of the run and told once; a 302 is asked again every time.
void HttpClientRedirectTest::remembersAPermanentMoveForTheRun() {
    QSignalSpy notices(client_.get(), &HttpClient::notice);
    QSignalSpy spy(client_.get(), &HttpClient::finished);
    const QString file = dir_->filePath(QStringLiteral("server.dat"));
    for (int round = 0; round < 3; ++round) {
        spy.clear();
        // Every round starts at 127.0.0.1. Only the first reaches the plain server and gets the
        // 301; rounds two and three go straight to the remembered TLS address, giving counts of 1
        // and 3.
        QVERIFY(client_->Get(Url(QStringLiteral("127.0.0.1:%P/status/server.dat")), file));
        Finished finished;
        WaitForFinished(spy, &finished);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(finished.ok, qPrintable(finished.error));
        QCOMPARE(ContentOf(file), Final);
    }
    QCOMPARE(plain_->ConnectionCount(), 1);
    QCOMPARE(tls_->ConnectionCount(), 3);
    DeliverQueued();
    // The host the user did not name is named once, and so is the move.
    QCOMPARE(notices.count(), 2);
    QCOMPARE(notices.at(0).at(0).toString(),
             Url(QStringLiteral("127.0.0.1:%P redirects to another host, game.example:%S; "
                                "following it")));
    QCOMPARE(notices.at(1).at(0).toString(),
             Url(QStringLiteral("the server moved to https://game.example:%S/status/server.dat; "
                                "use `--server https://game.example:%S`")));
}

// Five hops of 300 ms each would pass a time-out of a second that started afresh at each hop;
// the request's one deadline ends the chain in its fourth hop at the latest.
void HttpClientRedirectTest::oneDeadlineCoversEveryHop() {
    // With 300 ms per hop, the fourth answer would arrive at about 1200 ms, past the 1000 ms
    // deadline, so at most four connections are made.
    client_->SetTimeout(std::chrono::milliseconds(1000));
    const QString file = dir_->filePath(QStringLiteral("server.dat"));
    WriteFile(file, "previous\n");
    QSignalSpy spy(client_.get(), &HttpClient::finished);
    QVERIFY(client_->Get(Url(QStringLiteral("127.0.0.1:%P/slow/5")), file));
    Finished finished;
    WaitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!finished.ok);
    // The message must name both the timeout and the URL where the chain started, not the hop that
    // was running.
    QVERIFY2(finished.error.contains(QLatin1String("timed out after 1000 ms")) &&
                 finished.error.contains(
                     Url(QStringLiteral("of the request for http://127.0.0.1:%P/slow/5)"))),
             qPrintable(finished.error));
    QVERIFY2(plain_->ConnectionCount() <= 4, qPrintable(finished.error));
    QCOMPARE(ContentOf(file), QByteArray("previous\n"));
}

// Each change of host or port along a chain, in the order they came, and only once however
// often the chain is walked.
void HttpClientRedirectTest::tellsOfEveryChangeOfHostOrPortOnce() {
    QSignalSpy notices(client_.get(), &HttpClient::notice);
    QSignalSpy spy(client_.get(), &HttpClient::finished);
    const QString file = dir_->filePath(QStringLiteral("server.dat"));
    // A 302 is not remembered, so the same chain is walked twice, yet its notices must appear only
    // once.
    for (int round = 0; round < 2; ++round) {
        spy.clear();
        QVERIFY(client_->Get(Url(QStringLiteral("127.0.0.1:%P/bounce")), file));
        Finished finished;
        WaitForFinished(spy, &finished);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(finished.ok, qPrintable(finished.error));
    }
    DeliverQueued();
    QStringList told;
    for (const QList<QVariant>& notice : std::as_const(notices))
        told << notice.at(0).toString();
    // Notices come in hop order. The change to localhost:%S also switches to HTTPS, but it is
    // reported as a port change.
    QCOMPARE(told, QStringList(
                       {Url(QStringLiteral(
                            "127.0.0.1:%P redirects to another host, localhost:%P; following it")),
                        Url(QStringLiteral("localhost:%P redirects to another port of the same "
                                           "host, localhost:%S; following it"))}));
}

void HttpClientRedirectTest::refusesARedirectFromTheInternetHome_data() {
    QTest::addColumn<QString>("start"); // %P, %H: the ports of 127.0.0.1 and ::1
    QTest::addColumn<QString>("error"); // empty: followed
    QTest::addColumn<int>("homeConnections");

    // Appended to the refusal messages of the first two rows.
    const QString why = QStringLiteral(": it leads from a public address to ::1, a loopback or "
                                       "private one");
    // A refused row has homeConnections 0: the ::1 server must never be contacted.
    QTest::newRow("to an address") << "127.0.0.1:%P/to-home"
                                   << "refused the redirect from http://127.0.0.1:%P/to-home to "
                                      "http://[::1]:%H/final" +
                                          why
                                   << 0;
    QTest::newRow("to a name that resolves to one")
        << "127.0.0.1:%P/to-lan"
        << "refused the redirect from http://127.0.0.1:%P/to-lan to http://lan.example:%H/final" +
               why
        << 0;
    QTest::newRow("a hop later") << "127.0.0.1:%P/via-localhost"
                                 << "refused the redirect from http://localhost:%P/to-home" << 0;
    // Starts on ::1 and stays there: the redirect and /final make two home connections.
    QTest::newRow("from home to home") << "[::1]:%H/home-to-home"
                                       << "" << 2;
    QTest::newRow("from home to the Internet") << "[::1]:%H/home-to-public"
                                               << "" << 1;
}

// The status server must not aim the monitor at the user's own machine or network: nothing there
// is asked, and the file stays as it was.
void HttpClientRedirectTest::refusesARedirectFromTheInternetHome() {
    QFETCH(QString, start);
    QFETCH(QString, error);
    QFETCH(int, homeConnections);
    // The first rows send the client to ::1, so without that server there is nothing to test.
    if (!home_)
        QSKIP("no IPv6 loopback to stand for the user's own network");
    client_->SetAddressScope([](const QHostAddress& address) {
        return address.isEqual(QHostAddress::LocalHostIPv6, QHostAddress::StrictConversion);
    });
    const QString file = dir_->filePath(QStringLiteral("server.dat"));
    WriteFile(file, "previous\n");
    QSignalSpy spy(client_.get(), &HttpClient::finished);
    QVERIFY(client_->Get(Url(start), file));
    Finished finished;
    WaitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;
    // The connection count is checked before the outcome, so a failure here prints the client's
    // error.
    QVERIFY2(home_->ConnectionCount() == homeConnections, qPrintable(finished.error));
    if (error.isEmpty()) {
        QVERIFY2(finished.ok, qPrintable(finished.error));
        QCOMPARE(ContentOf(file), Final);
        return;
    }
    QVERIFY(!finished.ok);
    QVERIFY2(finished.error.contains(Url(error)), qPrintable(finished.error));
    QCOMPARE(ContentOf(file), QByteArray("previous\n"));
}

void HttpClientRedirectTest::namesTheChange_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("told"); // empty: nothing

    // Same host and same port: nothing is reported.
    QTest::newRow("same server") << "h:81/a"
                                 << "h:81/b"
                                 << "";
    // An address without a port gets the scheme's default, so the message reads "h:80".
    QTest::newRow("another host") << "h/a"
                                  << "x/a"
                                  << "h:80 redirects to another host, x:80";
    QTest::newRow("another port") << "h/a"
                                  << "h:8080/a"
                                  << "h:80 redirects to another port of the same host, h:8080";
    // Port 80 for http and port 443 for https are both defaults, so switching to HTTPS at default
    // ports is not reported.
    QTest::newRow("to https at the default ports") << "h/a"
                                                   << "https://h/a"
                                                   << "";
    // 8443 is not the https default of 443, so this counts as a port change.
    QTest::newRow("to https at another port")
        << "h/a"
        << "https://h:8443/a"
        << "h:80 redirects to another port of the same host, h:8443";
    // Going from https on 443 to https on 80 is a port change even though 80 is the http default.
    QTest::newRow("another port, https")
        << "https://h/a"
        << "https://h:80/a"
        << "h:443 redirects to another port of the same host, h:80";
}

void HttpClientRedirectTest::namesTheChange() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, told);
    const QString change =
        kevrola::net::RedirectChange(*HttpAddress::Parse(from), *HttpAddress::Parse(to));
    // Compares only the start, because the full message goes on past what the row gives.
    QVERIFY2(told.isEmpty() ? change.isEmpty() : change.startsWith(told), qPrintable(change));
}

void HttpClientRedirectTest::resolvesLocations_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<QString>("to"); // empty: refused

    QTest::newRow("absolute") << "h:81/a/b" << QByteArray("http://x:82/c") << "x:82/c";
    // Scheme and host are lowercased, and the default port 443 is left out of ToString.
    QTest::newRow("https, default port") << "h/a" << QByteArray("HTTPS://X/c") << "https://x/c";
    // A relative path replaces the last segment: /a/b with "c?d=1" gives /a/c?d=1.
    QTest::newRow("relative to the folder") << "h:81/a/b" << QByteArray("c?d=1") << "h:81/a/c?d=1";
    // From /a/b/c the folder is /a/b/, and ".." takes it to /a/, giving /a/d.
    QTest::newRow("dot segments") << "h/a/b/c" << QByteArray("../d") << "h/a/d";
    // A scheme-relative Location keeps the base's scheme, here https.
    QTest::newRow("scheme-relative keeps https")
        << "https://h/a" << QByteArray("//x/c") << "https://x/c";
    // A Location with only a query keeps the base path and replaces the query.
    QTest::newRow("query only") << "h/a?x" << QByteArray("?y") << "h/a?y";
    QTest::newRow("ipv6") << "h/a" << QByteArray("http://[::1]:8155/s") << "[::1]:8155/s";
    // Surrounding blanks are trimmed before the Location is resolved.
    QTest::newRow("blanks around") << "h/a" << QByteArray("  /b  ") << "h/b";
    QTest::newRow("empty") << "h/a" << QByteArray("") << "";
    QTest::newRow("other scheme") << "h/a" << QByteArray("file:///etc/passwd") << "";
    QTest::newRow("credentials") << "h/a" << QByteArray("http://u:p@x/") << "";
    QTest::newRow("line break smuggled") << "h/a" << QByteArray("/b\r\nX-Evil: 1") << "";
    QTest::newRow("port zero") << "h/a" << QByteArray("http://x:0/") << "";
}

void HttpClientRedirectTest::resolvesLocations() {
    QFETCH(QString, from);
    QFETCH(QByteArray, location);
    QFETCH(QString, to);
    const std::optional<HttpAddress> base = HttpAddress::Parse(from);
    QVERIFY(base);
    QString error;
    const std::optional<HttpAddress> next = kevrola::net::ResolveLocation(*base, location, &error);
    // A refusal must return no address and must also explain why.
    if (to.isEmpty()) {
        QVERIFY(!next);
        QVERIFY(!error.isEmpty());
        return;
    }
    QVERIFY2(next, qPrintable(error));
    // Plain http addresses are printed without a scheme, as in "x:82/c".
    QCOMPARE(next->ToString(), to);
}

// Runs the test with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(HttpClientRedirectTest)
#include "HttpClientRedirectTest.moc"
