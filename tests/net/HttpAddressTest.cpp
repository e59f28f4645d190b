#include "net/HttpAddress.h"

#include "net/HttpRequest.h"

#include <QtTest>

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
    void buildsRequest_data();
    void buildsRequest();
};

void HttpAddressTest::parsesGoodAddresses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("path");

    QTest::newRow("no port") << "status.example/status.txt"
                             << "status.example" << 80 << "/status.txt";
    QTest::newRow("port") << "127.0.0.1:8155/status.txt"
                          << "127.0.0.1" << 8155 << "/status.txt";
    QTest::newRow("root path") << "localhost/"
                               << "localhost" << 80 << "/";
    QTest::newRow("highest port") << "h:65535/x"
                                  << "h" << 65535 << "/x";
    QTest::newRow("path keeps later slashes and colons") << "h:81/a/b:c//d?q=1"
                                                         << "h" << 81 << "/a/b:c//d?q=1";
    QTest::newRow("surrounding whitespace") << "  h:82/x\n"
                                            << "h" << 82 << "/x";
    QTest::newRow("ipv6 literal") << "[::1]:8155/s"
                                  << "::1" << 8155 << "/s";
    QTest::newRow("ipv6 literal without port") << "[::1]/s"
                                               << "::1" << 80 << "/s";
}

void HttpAddressTest::parsesGoodAddresses() {
    QFETCH(QString, text);
    QString error;
    const std::optional<HttpAddress> address = HttpAddress::Parse(text, &error);
    QVERIFY2(address, qPrintable(error));
    QTEST(address->host, "host");
    QTEST(int(address->port), "port");
    QTEST(address->path, "path");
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
                                  << "bad port";
    QTest::newRow("scheme") << "http://h/x"
                            << "without a scheme";
    QTest::newRow("space in path") << "h/a b"
                                   << "path";
    QTest::newRow("line break in host") << "h\r\nX-Evil: 1/x"
                                        << "host";
    QTest::newRow("unterminated bracket") << "[::1/x"
                                          << "unterminated";
    QTest::newRow("junk after bracket") << "[::1]x/x"
                                        << "after \"]\"";
}

void HttpAddressTest::rejectsBadAddresses() {
    QFETCH(QString, text);
    QFETCH(QString, why);
    QString error;
    QVERIFY(!HttpAddress::Parse(text, &error));
    QVERIFY2(error.contains(why), qPrintable(error));
    QVERIFY2(error.contains(QLatin1String("invalid address")), qPrintable(error));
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
}

void HttpAddressTest::buildsRequest() {
    QFETCH(QString, text);
    QFETCH(bool, head);
    const std::optional<HttpAddress> address = HttpAddress::Parse(text);
    QVERIFY(address);
    QTEST(BuildRequest(head ? Method::Head : Method::Get, *address), "request");
}

QTEST_GUILESS_MAIN(HttpAddressTest)
#include "HttpAddressTest.moc"
