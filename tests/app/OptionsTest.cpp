#include "app/Options.h"

#include <QTest>

using kevrola::Options;

class OptionsTest : public QObject {
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void rejects_data();
    void rejects();
};

void OptionsTest::parses_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<bool>("console");
    QTest::addColumn<qint64>("maxStatusBytes");
    const qint64 sixtyFourMiB = qint64(64) * 1024 * 1024;
    QTest::newRow("defaults") << QStringList{} << "localhost:8155/status/server.dat" << 60000
                              << false << sixtyFourMiB;
    QTest::newRow("status size limit")
        << QStringList{"--max-status-size", "1"} << "localhost:8155/status/server.dat" << 60000
        << false << qint64(1024) * 1024;
    QTest::newRow("host only") << QStringList{"--server", "example.test"}
                               << "example.test/status/server.dat" << 60000 << false
                               << sixtyFourMiB;
    QTest::newRow("host and port, console")
        << QStringList{"--server=127.0.0.1:9000", "--interval", "5", "--console"}
        << "127.0.0.1:9000/status/server.dat" << 5000 << true << sixtyFourMiB;
    // The forms a user types reach the client in the one form it reads.
    QTest::newRow("pasted url") << QStringList{"--server", "http://127.0.0.1:8155/"}
                                << "127.0.0.1:8155/status/server.dat" << 60000 << false
                                << sixtyFourMiB;
    QTest::newRow("ipv6 and port")
        << QStringList{"--server", "[::1]:8155"} << "[::1]:8155/status/server.dat" << 60000 << false
        << sixtyFourMiB;
    QTest::newRow("ipv6 alone") << QStringList{"--server", "::1"} << "[::1]/status/server.dat"
                                << 60000 << false << sixtyFourMiB;
    QTest::newRow("internationalised host")
        << QStringList{"--server", "ä:80"} << "xn--4ca/status/server.dat" << 60000 << false
        << sixtyFourMiB;
}

void OptionsTest::parses() {
    QFETCH(QStringList, args);
    QString error;
    const std::optional<Options> options = kevrola::ParseOptions(
        QStringList{"kevrola"} + args, QStringLiteral("localhost:8155"), &error);
    QVERIFY2(options, qPrintable(error));
    QTEST(options->config.statusUrl, "url");
    QTEST(static_cast<int>(options->config.periodicInterval.count()), "intervalMs");
    QTEST(options->console, "console");
    QTEST(options->config.maxStatusBytes, "maxStatusBytes");
}

void OptionsTest::rejects_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("unknown option") << QStringList{"--bogus"} << "bogus";
    QTest::newRow("interval zero") << QStringList{"--interval", "0"} << "--interval";
    QTest::newRow("interval text") << QStringList{"--interval", "soon"} << "--interval";
    QTest::newRow("server with path") << QStringList{"--server", "host/x"} << "--server";
    QTest::newRow("server empty") << QStringList{"--server", ""} << "--server";
    QTest::newRow("port too big") << QStringList{"--server", "host:70000"} << "--server";
    QTest::newRow("port text") << QStringList{"--server", "host:http"} << "--server";
    QTest::newRow("server says what was expected")
        << QStringList{"--server", "ä b:80"} << "expected HOST, HOST:PORT, [IPv6]:PORT";
    QTest::newRow("missing value") << QStringList{"--interval"} << "interval";
    QTest::newRow("status size zero")
        << QStringList{"--max-status-size", "0"} << "--max-status-size: \"0\" (expected 1 to";
    QTest::newRow("status size with unit")
        << QStringList{"--max-status-size", "64M"} << "--max-status-size";
    QTest::newRow("status size beyond memory")
        << QStringList{"--max-status-size", "100000"} << "--max-status-size";
    QTest::newRow("stray argument") << QStringList{"extra"} << "extra";
}

void OptionsTest::rejects() {
    QFETCH(QStringList, args);
    QFETCH(QString, mentions);
    QString error;
    QVERIFY(!kevrola::ParseOptions(QStringList{"kevrola"} + args, QStringLiteral("localhost:8155"),
                                   &error));
    QVERIFY2(error.contains(mentions), qPrintable(error));
}

QTEST_GUILESS_MAIN(OptionsTest)
#include "OptionsTest.moc"
