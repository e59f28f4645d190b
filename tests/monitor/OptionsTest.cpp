/*
 * Tests three pieces of start-up support: turning command-line arguments into Options, how QtClock
 * stamps a fixed moment under different locales, and how ResolveAppDir picks the data folder. The
 * parse tests call kevrola::ParseOptions with "kevrola" in front of each row's arguments and
 * "localhost:8155" as the default server, then compare the resulting status URL, interval and
 * console flag. The reject rows check only that parsing fails and that the error names the
 * offending option or value.
 */
#include "Options.h"

#include "AppFolder.h"
#include "QtClock.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using kevrola::Options;

class OptionsTest : public QObject {
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void rejects_data();
    void rejects();
    void clockFormats_data();
    void clockFormats();
    void dataFolder();
};

void OptionsTest::parses_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<bool>("console");
    // With no arguments, the default server gets "/status/server.dat" appended and the interval is
    // 60000 ms.
    QTest::newRow("defaults") << QStringList{} << "localhost:8155/status/server.dat" << 60000
                              << false;
    QTest::newRow("host only") << QStringList{"--server", "example.test"}
                               << "example.test/status/server.dat" << 60000 << false;
    // The interval is given in seconds: "5" becomes 5000 ms, and "--server=" works as well as a
    // separate value.
    QTest::newRow("host and port, console")
        << QStringList{"--server=127.0.0.1:9000", "--interval", "5", "--console"}
        << "127.0.0.1:9000/status/server.dat" << 5000 << true;
}

void OptionsTest::parses() {
    QFETCH(QStringList, args);
    Options options;
    QString error;
    // The leading "kevrola" stands in the program-name slot; the "stray argument" row shows that
    // an extra positional argument is refused while this one is not.
    QVERIFY2(kevrola::ParseOptions(QStringList{"kevrola"} + args, QStringLiteral("localhost:8155"),
                                   &options, &error),
             qPrintable(error));
    QTEST(options.config.statusUrl, "url");
    // periodicInterval is a chrono duration whose count is compared in milliseconds.
    QTEST(static_cast<int>(options.config.periodicInterval.count()), "intervalMs");
    QTEST(options.console, "console");
}

void OptionsTest::rejects_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("unknown option") << QStringList{"--bogus"} << "bogus";
    QTest::newRow("interval zero") << QStringList{"--interval", "0"} << "--interval";
    QTest::newRow("interval text") << QStringList{"--interval", "soon"} << "--interval";
    QTest::newRow("server with path") << QStringList{"--server", "host/x"} << "--server";
    QTest::newRow("server empty") << QStringList{"--server", ""} << "--server";
    // A port above 65535, such as 70000, is refused along with non-numeric ports.
    QTest::newRow("port too big") << QStringList{"--server", "host:70000"} << "--server";
    QTest::newRow("port text") << QStringList{"--server", "host:http"} << "--server";
    QTest::newRow("missing value") << QStringList{"--interval"} << "interval";
    QTest::newRow("stray argument") << QStringList{"extra"} << "extra";
}

void OptionsTest::rejects() {
    QFETCH(QStringList, args);
    QFETCH(QString, mentions);
    Options options;
    QString error;
    QVERIFY(!kevrola::ParseOptions(QStringList{"kevrola"} + args, QStringLiteral("localhost:8155"),
                                   &options, &error));
    QVERIFY2(error.contains(mentions), qPrintable(error));
}

void OptionsTest::clockFormats_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("stamp");
    // Date and time are joined with "[" so one string checks both: en_US gives month first and a
    // 12-hour clock, while ru_RU and de_DE give day.month.year and 24 hours.
    QTest::newRow("en_US evening") << "en_US"
                                   << "12/15/2026[6:41:25 PM";
    QTest::newRow("ru_RU evening") << "ru_RU"
                                   << "15.12.2026[18:41:25";
    QTest::newRow("de_DE") << "de_DE"
                           << "15.12.2026[18:41:25";
}

void OptionsTest::clockFormats() {
    QFETCH(QString, locale);
    const kevrola::QtClock clock{QLocale(locale)};
    const auto stamp = clock.Stamp(QDateTime(QDate(2026, 12, 15), QTime(18, 41, 25)));
    QTEST(QString::fromStdString(stamp.date + "[" + stamp.time), "stamp");
}

void OptionsTest::dataFolder() {
    // Test mode points QStandardPaths at test locations, so the per-user folder below is not the
    // real one.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    QString error;
    const QString given = dir.filePath(QStringLiteral("a/b"));
    // A missing given folder is created, intermediate "a" included, and returned as an absolute
    // path.
    QCOMPARE(kevrola::ResolveAppDir(given, dir.path(), &error), QDir(given).absolutePath());
    QVERIFY(QDir(given).exists());
    QCOMPARE(kevrola::ResolveAppDir({}, dir.path(), &error), dir.path());
    // An executable folder that cannot take a file: the per-user folder.
    const QString perUser = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // A missing executable folder can take no file, so the per-user folder is chosen.
    QCOMPARE(kevrola::ResolveAppDir({}, dir.filePath(QStringLiteral("missing")), &error), perUser);
    // A file where the given folder should be.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // When a file is in the way, the result is an empty string and the error mentions the file.
    QCOMPARE(kevrola::ResolveAppDir(blocker.fileName(), dir.path(), &error), QString());
    QVERIFY(error.contains(QLatin1String("file")));
}

QTEST_GUILESS_MAIN(OptionsTest)
#include "OptionsTest.moc"
