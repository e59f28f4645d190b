#include "app/Settings.h"

#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#if !defined(Q_OS_WIN)
#include <sys/stat.h>
#include <unistd.h>
#endif

using kevrola::SettingValues;

using kevrola::test::ReadFile;
using kevrola::test::WriteFile;

class SettingsTest : public QObject {
    Q_OBJECT

private slots:
    void aMissingFileHoldsNothing();
    void writtenValuesReadBackAsTheyWere();
    void readsWhatAPersonWrites();
    void unreadableFiles_data();
    void unreadableFiles();
    void aFailedWriteSaysSo();
    void aPasswordOthersCanRead_data();
    void aPasswordOthersCanRead();
    void aFileItMakesIsPrivate();

private:
    QString Path() const { return QDir(dir_.path()).filePath(QStringLiteral("kevrola.ini")); }
    QTemporaryDir dir_;
};

void SettingsTest::aMissingFileHoldsNothing() {
    QFile::remove(Path());
    QString error;
    const std::optional<kevrola::SettingsFile> file = kevrola::ReadSettings(Path(), &error);
    QVERIFY2(file, qPrintable(error));
    QVERIFY(file->values.isEmpty());
    QCOMPARE(file->path, Path());
    QVERIFY(!QFile::exists(Path()));
}

void SettingsTest::writtenValuesReadBackAsTheyWere() {
    QFile::remove(Path());
    // Ini syntax in the values: commas, quotes, semicolons, '=' and more.
    const SettingValues values{
        {"server", "game.test:8155"},
        {"interval", "60"},
        {"notify", "all"},
        {"notify-command", "/opt/my tools/say, \"loud\"; #1 = \\ \u00e9"},
        {"keep-running", "true"},
    };
    QVERIFY(WriteFile(Path(), "[General]\nmy-own-key=kept\n\n[Elsewhere]\nother=kept too\n"));
    QString error;
    QVERIFY2(kevrola::WriteSettings(Path(), values, &error), qPrintable(error));
    const std::optional<kevrola::SettingsFile> file = kevrola::ReadSettings(Path(), &error);
    QVERIFY2(file, qPrintable(error));
    QCOMPARE(file->values, values);
    const QByteArray text = ReadFile(Path());
    QVERIFY2(text.contains("my-own-key=kept") && text.contains("other=kept too"), text);
    QVERIFY2(text.contains("keep-running=true") && text.contains("interval=60"), text);
}

void SettingsTest::readsWhatAPersonWrites() {
    QVERIFY(WriteFile(Path(), "; my settings\r\n"
                              "server = game.test:81\r\n"
                              "interval=30\r\n"
                              "notify-command=\"/usr/bin/notify-send\"\r\n"
                              "unknown=ignored\r\n"
                              // A window's place, even a damaged one, is no setting.
                              "[activity-window]\r\n"
                              "geometry=banana, 3\r\n"
                              "range=forever\r\n"));
    QString error;
    const std::optional<kevrola::SettingsFile> file = kevrola::ReadSettings(Path(), &error);
    QVERIFY2(file, qPrintable(error));
    QCOMPARE(file->values, (SettingValues{{"server", "game.test:81"},
                                          {"interval", "30"},
                                          {"notify-command", "/usr/bin/notify-send"}}));
}

void SettingsTest::unreadableFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("says");
    QTest::newRow("a comma outside quotes") << "comma"
                                            << "notify-command";
    // The message quotes the value, but not a proxy's password with a comma in it.
    QTest::newRow("a comma in a proxy's password") << "proxy comma"
                                                   << "\"http://bob:***@proxy.example\"";
    QTest::newRow("a folder") << "folder"
                              << "not a regular file";
    QTest::newRow("a file far larger than settings") << "large"
                                                     << "is larger than 65536 bytes";
#if !defined(Q_OS_WIN)
    // Neither may hang the start or fill the memory; a link is never followed.
    QTest::newRow("a FIFO") << "fifo"
                            << "not a regular file";
    QTest::newRow("a link to /dev/zero, which claims no size") << "zero"
                                                               << "symbolic link";
    QTest::newRow("a link to a settings file elsewhere") << "link"
                                                         << "symbolic link";
#endif
}

void SettingsTest::unreadableFiles() {
    QFETCH(QString, kind);
    QFETCH(QString, says);
    QFile::remove(Path());
    QDir().rmdir(Path());
    const QString elsewhere = QDir(dir_.path()).filePath(QStringLiteral("elsewhere.ini"));
    if (kind == QLatin1String("comma"))
        QVERIFY(WriteFile(Path(), "notify-command=/usr/bin/say, loud\n"));
    else if (kind == QLatin1String("proxy comma"))
        QVERIFY(WriteFile(Path(), "proxy=http://bob:hunter,2@proxy.example\n"));
    else if (kind == QLatin1String("large"))
        QVERIFY(WriteFile(Path(), "server=" + QByteArray(1 << 20, 'a') + "\n"));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(Path()));
#if !defined(Q_OS_WIN)
    else if (kind == QLatin1String("fifo"))
        QVERIFY(::mkfifo(QFile::encodeName(Path()).constData(), 0600) == 0);
    else if (kind == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), Path()));
    else if (WriteFile(elsewhere, "server=game.test\n"))
        QVERIFY(QFile::link(elsewhere, Path()));
#endif
    QString error;
    QVERIFY(!kevrola::ReadSettings(Path(), &error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(Path())), qPrintable(error));
    QVERIFY2(error.contains(says), qPrintable(error));
    QVERIFY2(!error.contains(QLatin1String("hunter")), qPrintable(error));
    QDir().rmdir(Path());
    QFile::remove(Path());
    QFile::remove(elsewhere);
}

void SettingsTest::aFailedWriteSaysSo() {
    // A file where its folder would have to be.
    QVERIFY(WriteFile(QDir(dir_.path()).filePath(QStringLiteral("blocked")), "x"));
    const QString gone = QDir(dir_.path()).filePath(QStringLiteral("blocked/kevrola.ini"));
    QString error;
    QVERIFY(!kevrola::WriteSettings(gone, {{"interval", "5"}}, &error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(gone)), qPrintable(error));
}

void SettingsTest::aPasswordOthersCanRead_data() {
    QTest::addColumn<QByteArray>("proxy");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("refused");
    QTest::newRow("a password, readable by all")
        << QByteArray("http://bob:s3cret@proxy.test:3128") << 0644 << true;
    QTest::newRow("a password, readable by the group")
        << QByteArray("bob:s3cret@proxy.test") << 0640 << true;
    QTest::newRow("a password, the user's alone")
        << QByteArray("http://bob:s3cret@proxy.test:3128") << 0600 << false;
    QTest::newRow("a user without a password, readable by all")
        << QByteArray("http://bob@proxy.test:3128") << 0644 << false;
    QTest::newRow("no proxy, readable by all") << QByteArray("none") << 0644 << false;
}

// As ssh refuses a private key others can read: the password is theirs already, and the run
// stops before it uses it.
void SettingsTest::aPasswordOthersCanRead() {
#if defined(Q_OS_WIN)
    QSKIP("Unix permission bits; the ACL reading is tested in tests/windows");
#else
    QFETCH(QByteArray, proxy);
    QFETCH(int, mode);
    QFETCH(bool, refused);
    QFile::remove(Path());
    QVERIFY(WriteFile(Path(), "proxy=" + proxy + "\n"));
    QVERIFY(::chmod(QFile::encodeName(Path()).constData(), static_cast<mode_t>(mode)) == 0);
    // The user's private group is the user: a group that is nobody's own ("nogroup").
    if ((mode & 044) == 040 &&
        ::chown(QFile::encodeName(Path()).constData(), static_cast<uid_t>(-1), 65534) != 0)
        QSKIP("cannot give the file to another group");
    QString error;
    const std::optional<kevrola::SettingsFile> file = kevrola::ReadSettings(Path(), &error);
    QCOMPARE(!file, refused);
    if (!refused)
        return;
    QVERIFY2(error.contains(QDir::toNativeSeparators(Path())), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("proxy's password")), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("mode %1").arg(mode, 4, 8, QLatin1Char('0'))),
             qPrintable(error));
    QVERIFY2(!error.contains(QStringLiteral("s3cret")), qPrintable(error));
#endif
}

void SettingsTest::aFileItMakesIsPrivate() {
#if defined(Q_OS_WIN)
    QSKIP("Unix permission bits");
#else
    QFile::remove(Path());
    const mode_t old = ::umask(0);
    QString error;
    const bool written = kevrola::WriteSettings(Path(), {{"interval", "5"}}, &error);
    ::umask(old);
    QVERIFY2(written, qPrintable(error));
    struct stat info {};
    QVERIFY(::stat(QFile::encodeName(Path()).constData(), &info) == 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0600));
    QVERIFY(ReadFile(Path()).contains("interval=5"));
#endif
}

QTEST_GUILESS_MAIN(SettingsTest)
#include "SettingsTest.moc"
