#include "app/Settings.h"

#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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
                              "unknown=ignored\r\n"));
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
    QTest::newRow("a folder") << "folder"
                              << "not a regular file";
    QTest::newRow("a file far larger than settings") << "large"
                                                     << "is larger than 65536 bytes";
}

void SettingsTest::unreadableFiles() {
    QFETCH(QString, kind);
    QFETCH(QString, says);
    QFile::remove(Path());
    QDir().rmdir(Path());
    if (kind == QLatin1String("comma"))
        QVERIFY(WriteFile(Path(), "notify-command=/usr/bin/say, loud\n"));
    else if (kind == QLatin1String("large"))
        QVERIFY(WriteFile(Path(), "server=" + QByteArray(1 << 20, 'a') + "\n"));
    else
        QVERIFY(QDir().mkdir(Path()));
    QString error;
    QVERIFY(!kevrola::ReadSettings(Path(), &error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(Path())), qPrintable(error));
    QVERIFY2(error.contains(says), qPrintable(error));
    QDir().rmdir(Path());
}

void SettingsTest::aFailedWriteSaysSo() {
    // A file where its folder would have to be.
    QVERIFY(WriteFile(QDir(dir_.path()).filePath(QStringLiteral("blocked")), "x"));
    const QString gone = QDir(dir_.path()).filePath(QStringLiteral("blocked/kevrola.ini"));
    QString error;
    QVERIFY(!kevrola::WriteSettings(gone, {{"interval", "5"}}, &error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(gone)), qPrintable(error));
}

QTEST_GUILESS_MAIN(SettingsTest)
#include "SettingsTest.moc"
