#include "net/LocalAddress.h"

#include <QtTest>

using kevrola::net::IsLocalAddress;
using kevrola::net::IsLocalName;

// Where a redirect from the Internet must not lead: the machine itself and the networks that are
// the user's own, in every form an address can be written in.
class LocalAddressTest : public QObject {
    Q_OBJECT

private slots:
    void tellsTheUsersOwnFromTheInternet_data();
    void tellsTheUsersOwnFromTheInternet();
    void names_data();
    void names();
};

void LocalAddressTest::tellsTheUsersOwnFromTheInternet_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("local");

    for (const char* local : {"127.0.0.1",
                              "127.255.255.254",
                              "0.0.0.0",
                              "0.1.2.3",
                              "10.1.2.3",
                              "172.16.0.1",
                              "172.31.255.255",
                              "192.168.1.1",
                              "100.64.0.1",
                              "100.127.255.255",
                              "169.254.169.254",
                              "::1",
                              "::",
                              "fe80::1",
                              "febf::1",
                              "fec0::1",
                              "fc00::1",
                              "fd12:3456::1",
                              "::ffff:127.0.0.1",
                              "::ffff:7f00:1",
                              "::ffff:192.168.0.1",
                              "::127.0.0.1",
                              "64:ff9b::a00:1",
                              "64:ff9b::127.0.0.1"})
        QTest::newRow(local) << QString::fromLatin1(local) << true;
    for (const char* outside :
         {"8.8.8.8", "11.0.0.1", "172.15.255.255", "172.32.0.1", "100.63.255.255", "100.128.0.1",
          "169.253.0.1", "192.169.0.1", "2001:db8::1", "2a00:1450::1", "::ffff:8.8.8.8",
          "::8.8.8.8", "64:ff9b::808:808", "fe00::1", "ff02::1", "fbff::1"})
        QTest::newRow(outside) << QString::fromLatin1(outside) << false;
}

void LocalAddressTest::tellsTheUsersOwnFromTheInternet() {
    QFETCH(QString, address);
    const QHostAddress parsed(address);
    QVERIFY(!parsed.isNull());
    QTEST(IsLocalAddress(parsed), "local");
    QTEST(IsLocalName(address), "local");
}

void LocalAddressTest::names_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("local");
    QTest::newRow("localhost") << "localhost" << true;
    QTest::newRow("in capitals, with the root's dot") << "LocalHost." << true;
    QTest::newRow("a name under localhost") << "game.localhost" << true;
    QTest::newRow("a name") << "game.example" << false;
    QTest::newRow("localhost as a label of another domain") << "localhost.example" << false;
    QTest::newRow("a name that ends in localhost") << "notlocalhost" << false;
}

void LocalAddressTest::names() {
    QFETCH(QString, host);
    QTEST(IsLocalName(host), "local");
}

QTEST_GUILESS_MAIN(LocalAddressTest)
#include "LocalAddressTest.moc"
