#include "net/HttpAddress.h"

#include "net/HttpRequest.h"

#include <QtTest>

using kevrola::net::BuildConnectRequest;
using kevrola::net::BuildProxyRequest;
using kevrola::net::BuildRequest;
using kevrola::net::HttpAddress;
using kevrola::net::Method;

class HttpAddressTest : public QObject {
    Q_OBJECT

private slots:
    void parsesGoodAddresses_data();
    void parsesGoodAddresses();
    void rejectsBadAddresses_data();
    void rejectsBadAddresses();
    void parsesServers_data();
    void parsesServers();
    void rejectsServers_data();
    void rejectsServers();
    void buildsRequest_data();
    void buildsRequest();
    void buildsProxyRequests_data();
    void buildsProxyRequests();
};

void HttpAddressTest::parsesGoodAddresses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("tls");

    QTest::newRow("no port") << "status.example/status.txt"
                             << "status.example" << 80 << "/status.txt" << false;
    QTest::newRow("port") << "127.0.0.1:8155/status.txt"
                          << "127.0.0.1" << 8155 << "/status.txt" << false;
    QTest::newRow("root path") << "localhost/"
                               << "localhost" << 80 << "/" << false;
    QTest::newRow("highest port") << "h:65535/x"
                                  << "h" << 65535 << "/x" << false;
    QTest::newRow("path keeps later slashes and colons") << "h:81/a/b:c//d?q=1"
                                                         << "h" << 81 << "/a/b:c//d?q=1" << false;
    QTest::newRow("scheme-like text in the path") << "h/go?to=http://x"
                                                  << "h" << 80 << "/go?to=http://x" << false;
    QTest::newRow("surrounding whitespace") << "  h:82/x\n"
                                            << "h" << 82 << "/x" << false;
    QTest::newRow("ipv6 literal") << "[::1]:8155/s"
                                  << "::1" << 8155 << "/s" << false;
    QTest::newRow("ipv6 literal without port") << "[::1]/s"
                                               << "::1" << 80 << "/s" << false;
    QTest::newRow("http scheme") << "HTTP://h:81/x"
                                 << "h" << 81 << "/x" << false;
    QTest::newRow("internationalised host") << "bücher.example:8155/x"
                                            << "xn--bcher-kva.example" << 8155 << "/x" << false;
    QTest::newRow("https, default port") << "https://h/x"
                                         << "h" << 443 << "/x" << true;
    QTest::newRow("https in capitals, port") << "HTTPS://h:8443/x?y"
                                             << "h" << 8443 << "/x?y" << true;
    QTest::newRow("https, port 80 is no default") << "https://[::1]:80/s"
                                                  << "::1" << 80 << "/s" << true;
}

void HttpAddressTest::parsesGoodAddresses() {
    QFETCH(QString, text);
    QString error;
    const std::optional<HttpAddress> address = HttpAddress::Parse(text, &error);
    QVERIFY2(address, qPrintable(error));
    QTEST(address->host, "host");
    QTEST(int(address->port), "port");
    QTEST(address->path, "path");
    QTEST(address->tls, "tls");
    QCOMPARE(HttpAddress::Parse(address->ToString()), address);
}

void HttpAddressTest::rejectsBadAddresses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("why");

    QTest::newRow("empty") << ""
                           << "empty";
    QTest::newRow("no path") << "status.example:8155"
                             << "no path";
    QTest::newRow("empty host") << "/status.txt"
                                << "empty host";
    QTest::newRow("empty host with port") << ":8155/status.txt"
                                          << "empty host";
    QTest::newRow("empty port") << "h:/x"
                                << "bad port";
    QTest::newRow("port zero") << "h:0/x"
                               << "bad port";
    QTest::newRow("port too large") << "h:65536/x"
                                    << "bad port";
    QTest::newRow("port with letters") << "h:80a/x"
                                       << "bad port";
    QTest::newRow("signed port") << "h:+80/x"
                                 << "bad port";
    QTest::newRow("second colon") << "h:80:81/x"
                                  << "more than one \":\"";
    QTest::newRow("other scheme") << "ftp://h/x"
                                  << "unsupported scheme \"ftp\"";
    QTest::newRow("space in path") << "h/a b"
                                   << "path";
    QTest::newRow("line break in host") << "h\r\nX-Evil: 1/x"
                                        << "host";
    QTest::newRow("unterminated bracket") << "[::1/x"
                                          << "unterminated";
    QTest::newRow("junk after bracket") << "[::1]x/x"
                                        << "after \"]\"";
    QTest::newRow("zone in brackets") << "[fe80::1%eth0]:80/x"
                                      << "no IPv6 address";
}

void HttpAddressTest::rejectsBadAddresses() {
    QFETCH(QString, text);
    QFETCH(QString, why);
    QString error;
    QVERIFY(!HttpAddress::Parse(text, &error));
    QVERIFY2(error.contains(why), qPrintable(error));
    QVERIFY2(error.contains(QLatin1String("invalid address")), qPrintable(error));
}

void HttpAddressTest::parsesServers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("tls");

    QTest::newRow("host") << "status.example"
                          << "status.example" << 80 << false;
    QTest::newRow("host and port") << "127.0.0.1:8155"
                                   << "127.0.0.1" << 8155 << false;
    QTest::newRow("bracketed ipv6 and port") << "[::1]:8155"
                                             << "::1" << 8155 << false;
    QTest::newRow("bracketed ipv6") << "[2001:db8::5]"
                                    << "2001:db8::5" << 80 << false;
    QTest::newRow("ipv6 alone") << "::1"
                                << "::1" << 80 << false;
    QTest::newRow("ipv6 alone, colons all its own") << "::1:8155"
                                                    << "::1:8155" << 80 << false;
    QTest::newRow("ipv6 with ipv4 tail") << "::ffff:127.0.0.1"
                                         << "::ffff:127.0.0.1" << 80 << false;
    QTest::newRow("http") << "http://127.0.0.1:8155"
                          << "127.0.0.1" << 8155 << false;
    QTest::newRow("http, trailing slash") << "http://127.0.0.1:8155/"
                                          << "127.0.0.1" << 8155 << false;
    QTest::newRow("http in capitals, no port") << "HTTP://status.example/"
                                               << "status.example" << 80 << false;
    QTest::newRow("http and ipv6") << "http://[::1]:8155/"
                                   << "::1" << 8155 << false;
    QTest::newRow("internationalised host") << "ä:80"
                                            << "xn--4ca" << 80 << false;
    QTest::newRow("internationalised labels") << "Bücher.example:8155"
                                              << "xn--bcher-kva.example" << 8155 << false;
    QTest::newRow("ideographic full stop") << "例え。テスト"
                                           << "xn--r8jz45g.xn--zckzah" << 80 << false;
    QTest::newRow("ascii names in lower case, like DNS") << "LocalHost:8155"
                                                         << "localhost" << 8155 << false;
    QTest::newRow("surrounding blanks") << " h:82\t"
                                        << "h" << 82 << false;
    QTest::newRow("https") << "https://game.example"
                           << "game.example" << 443 << true;
    QTest::newRow("https, port, trailing slash") << "https://127.0.0.1:8443/"
                                                 << "127.0.0.1" << 8443 << true;
    QTest::newRow("https in capitals, ipv6") << "HTTPS://[::1]/"
                                             << "::1" << 443 << true;
}

// Whatever the option check accepts, the client reads back to the same address: the two can
// no longer disagree about a server.
void HttpAddressTest::parsesServers() {
    QFETCH(QString, text);
    QString error;
    std::optional<HttpAddress> server = HttpAddress::ParseServer(text, &error);
    QVERIFY2(server, qPrintable(error));
    QTEST(server->host, "host");
    QTEST(int(server->port), "port");
    QTEST(server->tls, "tls");
    QCOMPARE(server->path, QStringLiteral("/"));

    server->path = QStringLiteral("/status/server.dat");
    const std::optional<HttpAddress> client = HttpAddress::Parse(server->ToString(), &error);
    QVERIFY2(client, qPrintable(error));
    QCOMPARE(*client, *server);
}

void HttpAddressTest::rejectsServers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("why");

    QTest::newRow("empty") << "  "
                           << "empty";
    QTest::newRow("path") << "host/x"
                          << "unexpected path \"/x\"";
    QTest::newRow("slash without http") << "host/"
                                        << "unexpected path";
    QTest::newRow("whole status url") << "http://h:8155/status/server.dat"
                                      << "unexpected path \"/status/server.dat\"";
    QTest::newRow("other scheme") << "ftp://h"
                                  << "unsupported scheme \"ftp\"";
    QTest::newRow("https with a path") << "https://h/status/server.dat"
                                       << "unexpected path \"/status/server.dat\"";
    QTest::newRow("https alone") << "https://"
                                 << "empty host";
    QTest::newRow("scheme alone") << "http://"
                                  << "empty host";
    QTest::newRow("port alone") << ":8155"
                                << "empty host";
    QTest::newRow("empty port") << "h:"
                                << "bad port \"\"";
    QTest::newRow("port zero") << "h:0"
                               << "bad port";
    QTest::newRow("port too large") << "h:65536"
                                    << "bad port \"65536\" (expected 1 to 65535)";
    QTest::newRow("port by name") << "h:http"
                                  << "bad port";
    QTest::newRow("two ports") << "h:80:81"
                               << "more than one \":\"";
    QTest::newRow("ipv6 with port, no brackets") << "::1:99999"
                                                 << "more than one \":\"";
    QTest::newRow("unterminated bracket") << "[::1"
                                          << "unterminated";
    QTest::newRow("junk after bracket") << "[::1]8155"
                                        << "after \"]\"";
    QTest::newRow("name in brackets") << "[h]:80"
                                      << "no IPv6 address";
    QTest::newRow("zone in brackets") << "[fe80::1%eth0]:80"
                                      << "no IPv6 address";
    QTest::newRow("blank in host") << "a b"
                                   << "\"a b\" is no valid host name";
    QTest::newRow("blank in internationalised host") << "ä b:80"
                                                     << "no valid host name";
    QTest::newRow("user") << "user@h"
                          << "no valid host name";
    QTest::newRow("empty label") << "a..b"
                                 << "no valid host name";
    QTest::newRow("line break") << "h\r\nX-Evil: 1"
                                << "no valid host name";
}

void HttpAddressTest::rejectsServers() {
    QFETCH(QString, text);
    QFETCH(QString, why);
    QString error;
    QVERIFY(!HttpAddress::ParseServer(text, &error));
    QVERIFY2(error.contains(why), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("invalid address \"%1\"").arg(text.trimmed())),
             qPrintable(error));
}

void HttpAddressTest::buildsRequest_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("head");
    QTest::addColumn<QByteArray>("request");

    QTest::newRow("get, default port left out")
        << "status.example/status.txt" << false
        << QByteArray("GET /status.txt HTTP/1.0\r\nHost: status.example\r\n\r\n");
    QTest::newRow("head, explicit port 80 left out")
        << "status.example:80/s" << true
        << QByteArray("HEAD /s HTTP/1.0\r\nHost: status.example\r\n\r\n");
    QTest::newRow("get, other port kept")
        << "127.0.0.1:8155/status.txt" << false
        << QByteArray("GET /status.txt HTTP/1.0\r\nHost: 127.0.0.1:8155\r\n\r\n");
    QTest::newRow("ipv6 host bracketed")
        << "[::1]:8155/s" << true << QByteArray("HEAD /s HTTP/1.0\r\nHost: [::1]:8155\r\n\r\n");
    QTest::newRow("internationalised host in its ACE form")
        << "ä/s" << false << QByteArray("GET /s HTTP/1.0\r\nHost: xn--4ca\r\n\r\n");
    QTest::newRow("https, port 443 left out")
        << "https://h:443/s" << false << QByteArray("GET /s HTTP/1.0\r\nHost: h\r\n\r\n");
    QTest::newRow("https, port 80 kept")
        << "https://h:80/s" << true << QByteArray("HEAD /s HTTP/1.0\r\nHost: h:80\r\n\r\n");
}

void HttpAddressTest::buildsRequest() {
    QFETCH(QString, text);
    QFETCH(bool, head);
    const std::optional<HttpAddress> address = HttpAddress::Parse(text);
    QVERIFY(address);
    QTEST(BuildRequest(head ? Method::Head : Method::Get, *address), "request");
}

void HttpAddressTest::buildsProxyRequests_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<QByteArray>("request");

    QTest::newRow("absolute uri")
        << "status.example:8155/s" << QByteArray()
        << QByteArray(
               "GET http://status.example:8155/s HTTP/1.0\r\nHost: status.example:8155\r\n\r\n");
    QTest::newRow("absolute uri with credentials")
        << "status.example/s" << QByteArray("Basic dTpw")
        << QByteArray("GET http://status.example/s HTTP/1.0\r\nHost: status.example\r\n"
                      "Proxy-Authorization: Basic dTpw\r\n\r\n");
    QTest::newRow("connect names the port, even the default")
        << "https://game.example/s" << QByteArray()
        << QByteArray("CONNECT game.example:443 HTTP/1.0\r\nHost: game.example:443\r\n\r\n");
    QTest::newRow("connect with credentials, ipv6")
        << "https://[::1]:8443/s" << QByteArray("Basic dTpw")
        << QByteArray("CONNECT [::1]:8443 HTTP/1.0\r\nHost: [::1]:8443\r\n"
                      "Proxy-Authorization: Basic dTpw\r\n\r\n");
}

void HttpAddressTest::buildsProxyRequests() {
    QFETCH(QString, text);
    QFETCH(QByteArray, authorization);
    const std::optional<HttpAddress> address = HttpAddress::Parse(text);
    QVERIFY(address);
    QTEST(address->tls ? BuildConnectRequest(*address, authorization)
                       : BuildProxyRequest(Method::Get, *address, authorization),
          "request");
}

QTEST_GUILESS_MAIN(HttpAddressTest)
#include "HttpAddressTest.moc"
