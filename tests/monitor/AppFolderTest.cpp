#include "monitor/AppFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#if !defined(Q_OS_WIN)
#include <sys/stat.h>
#endif

class AppFolderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void dataFolder();
    void installedCopy_data();
    void installedCopy();
    void foldersItMakesArePrivate();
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

// The umask may leave a new folder open to all; the data folder and those made on the way to
// it (a profile's, the per-user one's parents) are the user's alone.
void AppFolderTest::foldersItMakesArePrivate() {
#if defined(Q_OS_WIN)
    QSKIP("Unix permission bits; Windows folders take their parent's ACL");
#else
    QTemporaryDir dir;
    const QString given = dir.filePath(QStringLiteral("a/b/c"));
    const mode_t old = ::umask(0);
    QString error;
    const std::optional<QString> made = kevrola::ResolveDataDir(given, dir.path(), &error);
    ::umask(old);
    QVERIFY2(made, qPrintable(error));
    for (const char* folder : {"a", "a/b", "a/b/c"}) {
        struct stat info {};
        QVERIFY(::stat(QFile::encodeName(dir.filePath(QLatin1String(folder))).constData(), &info) ==
                0);
        QVERIFY2((info.st_mode & 07777) == 0700, folder);
    }
#endif
}

QTEST_GUILESS_MAIN(AppFolderTest)
#include "AppFolderTest.moc"
