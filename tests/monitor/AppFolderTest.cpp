#include "monitor/AppFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class AppFolderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void dataFolder();
    void installedCopy_data();
    void installedCopy();
};

void AppFolderTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
}

void AppFolderTest::dataFolder() {
    QTemporaryDir dir;
    QString error;
    const QString given = dir.filePath(QStringLiteral("a/b"));
    QCOMPARE(kevrola::ResolveDataDir(given, dir.path(), &error).value_or(QString()),
             QDir(given).absolutePath());
    QVERIFY(QDir(given).exists());
    QCOMPARE(kevrola::ResolveDataDir({}, dir.path(), &error).value_or(QString()), dir.path());
    // An executable folder that cannot take a file: the per-user folder.
    const QString perUser = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QCOMPARE(kevrola::ResolveDataDir({}, dir.filePath(QStringLiteral("missing")), &error)
                 .value_or(QString()),
             perUser);
    // A file where the given folder should be.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(!kevrola::ResolveDataDir(blocker.fileName(), dir.path(), &error));
    QVERIFY(error.contains(QLatin1String("file")));
}

void AppFolderTest::installedCopy_data() {
    QTest::addColumn<bool>("withMenuEntry");
    QTest::addColumn<bool>("withDataDir");
    QTest::addColumn<QString>("expected"); // "bin", "per-user" or "given"
    QTest::newRow("a copy in a folder of its own") << false << false << "bin";
    QTest::newRow("installed, in a folder it can write") << true << false << "per-user";
    QTest::newRow("installed, --data-dir wins") << true << true << "given";
}

// As root the program can write to /usr/bin; what keeps its log out of there is
// the menu entry that the install rules lay out beside it.
void AppFolderTest::installedCopy() {
    QFETCH(bool, withMenuEntry);
    QFETCH(bool, withDataDir);
    QFETCH(QString, expected);
    const QString marker = kevrola::InstalledCopyMarker();
    if (marker.isEmpty())
        QSKIP("no installed layout on this platform");

    QTemporaryDir prefix;
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    if (withMenuEntry) {
        const QString entry = QDir(bin).filePath(marker);
        QVERIFY(QDir().mkpath(QFileInfo(entry).absolutePath()));
        QFile file(entry);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString given = prefix.filePath(QStringLiteral("data"));
    const QString perUser = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const QString want = expected == QLatin1String("bin")        ? bin
                         : expected == QLatin1String("per-user") ? perUser
                                                                 : given;
    QString error;
    QCOMPARE(kevrola::ResolveDataDir(withDataDir ? given : QString(), bin, &error)
                 .value_or(QStringLiteral("none: ") + error),
             want);
}

QTEST_GUILESS_MAIN(AppFolderTest)
#include "AppFolderTest.moc"
