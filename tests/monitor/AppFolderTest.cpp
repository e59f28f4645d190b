/*
 * Checks how the data folder is chosen and made. A given folder wins; failing that, the
 * executable's folder is used unless it cannot take a file or an installed-layout marker lies
 * beside it; failing that, the per-user folder is used. It also checks that folders made on the
 * way get mode 0700 on Unix, which profile names pass, and how profile folders are made, kept and
 * listed. Every per-user path comes from QStandardPaths in test mode, switched on in initTestCase
 * before any other slot runs, so the profile folders these tests delete are not the user's real
 * ones.
 */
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
    void profileNames_data();
    void profileNames();
    void profileFolder();
};

void AppFolderTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
}

void AppFolderTest::dataFolder() {
    QTemporaryDir dir;
    QString error;
    // A folder two levels below the temporary one, so ResolveDataDir has to make the parent "a" as
    // well as "b".
    const QString given = dir.filePath(QStringLiteral("a/b"));
    QCOMPARE(kevrola::ResolveDataDir(given, dir.path(), &error).value_or(QString()),
             QDir(given).absolutePath());
    QVERIFY(QDir(given).exists());
    // With no folder given, the executable's folder is returned as it was passed: here the
    // temporary folder itself, which exists and can take a file.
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
    // A path that is a plain file cannot become a folder, so no folder is returned and error is
    // filled instead.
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
    // The marker is joined to bin below, and the folders it names are made first; an empty marker
    // means this platform has no installed layout to tell apart.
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
    // Maps the row's word to the folder expected; the "per-user" row wants the per-user folder
    // even though bin can be written.
    const QString want = expected == QLatin1String("bin")        ? bin
                         : expected == QLatin1String("per-user") ? perUser
                                                                 : given;
    QString error;
    // On failure value_or yields "none: " and the error, so a mismatch prints why no folder was
    // chosen.
    QCOMPARE(kevrola::ResolveDataDir(withDataDir ? given : QString(), bin, &error)
                 .value_or(QStringLiteral("none: ") + error),
             want);
}

// The umask may leave a new folder open to all; the data folder and those made on the way to
// it (a profile's, the per-user one's parents) are the user's alone.
void AppFolderTest::foldersItMakesArePrivate() {
#if defined(Q_OS_WIN)
    QSKIP("Unix permission bits; what Windows folders are given is windows.all's HeldFolderTest");
#else
    QTemporaryDir dir;
    const QString given = dir.filePath(QStringLiteral("a/b/c"));
    // Removed first so the profiles' folder is made anew under the zero umask and its mode is
    // really checked.
    QDir(kevrola::ProfilesFolder()).removeRecursively();
    // With umask 0 any bit the code leaves to the umask would show up, so only modes the code sets
    // itself give 0700.
    const mode_t old = ::umask(0);
    QString error;
    const std::optional<QString> made = kevrola::ResolveDataDir(given, dir.path(), &error);
    const std::optional<QString> profile = kevrola::MakeProfileFolder(QStringLiteral("eu"), &error);
    ::umask(old);
    QVERIFY2(made && profile, qPrintable(error));
    for (const QString& folder :
         {dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("a/b")), given,
          kevrola::ProfilesFolder(), *profile}) {
        struct stat info {};
        QVERIFY(::stat(QFile::encodeName(folder).constData(), &info) == 0);
        // 07777 takes in the setuid, setgid and sticky bits too, so each folder must be exactly
        // owner read, write and search.
        QVERIFY2((info.st_mode & 07777) == 0700, qPrintable(folder));
    }
    QDir(kevrola::ProfilesFolder()).removeRecursively();
#endif
}

void AppFolderTest::profileNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("good");
    // Accepted names are ASCII letters, digits, dash and underscore, 1 to 32 long; Windows device
    // names such as con or COM1 are refused in any case, while console is accepted.
    QTest::newRow("letters") << "eu" << true;
    QTest::newRow("one character") << "x" << true;
    QTest::newRow("every kind") << "Home-2_test" << true;
    QTest::newRow("32 characters") << QString(32, u'a') << true;
    QTest::newRow("digits alone") << "2026" << true;
    QTest::newRow("a dash first") << "-eu" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("33 characters") << QString(33, u'a') << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("a dot") << "eu.test" << false;
    QTest::newRow("a slash") << "eu/us" << false;
    QTest::newRow("a backslash") << "eu\\us" << false;
    QTest::newRow("a space") << "my server" << false;
    QTest::newRow("a colon") << "C:" << false;
    QTest::newRow("a line break") << "eu\n" << false;
    QTest::newRow("an escape") << "eu\x1b[2J" << false;
    QTest::newRow("Cyrillic letters") << "\u0441\u0435\u0440\u0432\u0435\u0440" << false;
    QTest::newRow("an accented letter") << "caf\u00e9" << false;
    QTest::newRow("a fullwidth letter") << "\uff45u" << false;
    QTest::newRow("a Windows device") << "con" << false;
    QTest::newRow("another, in capitals") << "COM1" << false;
    QTest::newRow("a device name's start is a name") << "console" << true;
}

// Whatever passes is one folder's name, with no way out of the profiles' folder, on every system.
void AppFolderTest::profileNames() {
    QFETCH(QString, name);
    QFETCH(bool, good);
    // An empty fault means the name is accepted.
    const QString fault = kevrola::ProfileNameFault(name);
    QCOMPARE(fault.isEmpty(), good);
    // For accepted names the folder's parent is exactly the profiles' folder, so no name, not even
    // one starting with a dash, reaches outside it.
    if (good)
        QCOMPARE(QFileInfo(kevrola::ProfileFolder(name)).dir().absolutePath(),
                 QDir(kevrola::ProfilesFolder()).absolutePath());
}

void AppFolderTest::profileFolder() {
    const QString perUser = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // Emptied first: with no profiles' folder the list comes back empty.
    QDir(kevrola::ProfilesFolder()).removeRecursively();
    QCOMPARE(kevrola::ProfileNames(), QStringList());

    QString error;
    const std::optional<QString> made = kevrola::MakeProfileFolder(QStringLiteral("eu"), &error);
    QVERIFY2(made, qPrintable(error));
    // Profiles live in "profiles" below the per-user folder.
    QCOMPARE(*made, perUser + QStringLiteral("/profiles/eu"));
    QVERIFY(QFileInfo(*made).isDir());
#ifndef Q_OS_WIN
    // The user's alone, whatever the umask lets others have of a new folder.
    for (const QString& folder : {kevrola::ProfilesFolder(), *made})
        QCOMPARE(QFileInfo(folder).permissions() &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                      QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
#endif
    // Made again, it is the same folder with what it holds.
    QFile kept(QDir(*made).filePath(QStringLiteral("log.txt")));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.write("a line\r\n");
    kept.close();
    // Making an existing profile's folder again returns the same path and leaves its files alone;
    // the 8 bytes of "a line\r\n" are still there.
    QCOMPARE(kevrola::MakeProfileFolder(QStringLiteral("eu"), &error).value_or(error), *made);
    QCOMPARE(kept.size(), qint64(8));

    // The list holds the folders whose names are profile names, in order.
    QVERIFY(kevrola::MakeProfileFolder(QStringLiteral("Asia")));
    QVERIFY(QDir().mkpath(kevrola::ProfilesFolder() + QStringLiteral("/not a profile")));
    QFile stray(kevrola::ProfilesFolder() + QStringLiteral("/us"));
    QVERIFY(stray.open(QIODevice::WriteOnly));
    stray.close();
    // "not a profile" has spaces and "us" is a file, so only Asia and eu are listed, Asia first.
    QCOMPARE(kevrola::ProfileNames(), (QStringList{"Asia", "eu"}));

    // A file where the profile's folder should be.
    QVERIFY(!kevrola::MakeProfileFolder(QStringLiteral("us"), &error));
    // The error names the blocking file, written with the platform's separators.
    QVERIFY2(error.contains(QDir::toNativeSeparators(stray.fileName())), qPrintable(error));
    QDir(kevrola::ProfilesFolder()).removeRecursively();
}

QTEST_GUILESS_MAIN(AppFolderTest)
#include "AppFolderTest.moc"
