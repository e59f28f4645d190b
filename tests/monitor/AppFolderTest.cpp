#include "monitor/AppFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class AppFolderTest : public QObject {
    Q_OBJECT

private slots:
    void dataFolder();
};

void AppFolderTest::dataFolder() {
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    QString error;
    const QString given = dir.filePath(QStringLiteral("a/b"));
    QCOMPARE(kevrola::ResolveAppDir(given, dir.path(), &error).value_or(QString()),
             QDir(given).absolutePath());
    QVERIFY(QDir(given).exists());
    QCOMPARE(kevrola::ResolveAppDir({}, dir.path(), &error).value_or(QString()), dir.path());
    // An executable folder that cannot take a file: the per-user folder.
    const QString perUser = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QCOMPARE(kevrola::ResolveAppDir({}, dir.filePath(QStringLiteral("missing")), &error)
                 .value_or(QString()),
             perUser);
    // A file where the given folder should be.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(!kevrola::ResolveAppDir(blocker.fileName(), dir.path(), &error));
    QVERIFY(error.contains(QLatin1String("file")));
}

QTEST_GUILESS_MAIN(AppFolderTest)
#include "AppFolderTest.moc"
