#include "monitor/WatchFile.h"

#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using kevrola::WatchFile;

using kevrola::test::ReadFile;
using kevrola::test::WriteFile;

class WatchFileTest : public QObject {
    Q_OBJECT

private slots:
    void aMissingFileWatchesNobody();
    void changesKeepWhatWasEditedByHand();
    void unreadableFilesKeepTheNamesReadBefore_data();
    void unreadableFilesKeepTheNamesReadBefore();
    void aFailedWriteLeavesTheFileAsItWas_data();
    void aFailedWriteLeavesTheFileAsItWas();
};

void WatchFileTest::aMissingFileWatchesNobody() {
    QTemporaryDir dir;
    WatchFile watch(dir.path());
    QVERIFY(watch.Reload());
    QCOMPARE(watch.List().Count(), std::size_t(0));
    QVERIFY(!QFile::exists(watch.Path()));
    QCOMPARE(watch.Path(), QDir(dir.path()).filePath(QStringLiteral("watch.txt")));
}

void WatchFileTest::changesKeepWhatWasEditedByHand() {
    QTemporaryDir dir;
    WatchFile watch(dir.path());
    QSignalSpy changed(&watch, &WatchFile::changed);
    QVERIFY(watch.SetWatched("anna", true));
    QCOMPARE(ReadFile(watch.Path()), QByteArray("anna\n"));
    QVERIFY(watch.Contains("anna"));

    // Edited by hand after that, in another editor's habits; no reload yet.
    QVERIFY(WriteFile(watch.Path(), "\xEF\xBB\xBF"
                                    "anna\r\nJ\xF6rg\r\n\r\n"));
    QVERIFY(!watch.Contains("J\xF6rg"));
    QVERIFY(watch.SetWatched("bob", true));
    QCOMPARE(ReadFile(watch.Path()), QByteArray("\xEF\xBB\xBF"
                                                "anna\r\nJ\xF6rg\r\n\r\nbob\r\n"));
    QVERIFY(watch.Contains("J\xF6rg") && watch.Contains("bob"));
    QVERIFY(watch.SetWatched("anna", false));
    QCOMPARE(ReadFile(watch.Path()), QByteArray("\xEF\xBB\xBF"
                                                "J\xF6rg\r\n\r\nbob\r\n"));
    QVERIFY(!watch.Contains("anna"));
    const qsizetype changes = changed.size();
    QCOMPARE(changes, 3);

    // Nothing to change: no write, no signal.
    QVERIFY(watch.SetWatched("anna", false));
    QVERIFY(watch.Reload());
    QCOMPARE(changed.size(), changes);
    QVERIFY(WriteFile(watch.Path(), "cid\n"));
    QVERIFY(watch.Reload());
    QCOMPARE(changed.size(), changes + 1);
    QVERIFY(watch.Contains("cid") && !watch.Contains("bob"));

    QVERIFY(!watch.SetWatched("two\nlines", true));
    QVERIFY(!watch.LastError().isEmpty());
    QCOMPARE(ReadFile(watch.Path()), QByteArray("cid\n"));
}

void WatchFileTest::unreadableFilesKeepTheNamesReadBefore_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << "folder";
    QTest::newRow("too large") << "large";
#if !defined(Q_OS_WIN)
    // Windows has neither named pipes in the file system nor a file its owner cannot read.
    QTest::newRow("a pipe") << "pipe";
    if (::getuid() != 0) // root reads it all the same
        QTest::newRow("no permission") << "unreadable";
#endif
}

void WatchFileTest::unreadableFilesKeepTheNamesReadBefore() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    WatchFile watch(dir.path());
    QVERIFY(WriteFile(watch.Path(), "anna\n"));
    QVERIFY(watch.Reload());
    QFile::remove(watch.Path());
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(watch.Path()));
    } else if (kind == QLatin1String("large")) {
        QVERIFY(WriteFile(watch.Path(), "bob\n" + QByteArray(WatchFile::MaxBytes, 'x')));
#if !defined(Q_OS_WIN)
    } else if (kind == QLatin1String("pipe")) {
        QVERIFY(::mkfifo(QFile::encodeName(watch.Path()).constData(), 0600) == 0);
#endif
    } else {
        QVERIFY(WriteFile(watch.Path(), "bob\n"));
        QVERIFY(QFile::setPermissions(watch.Path(), QFile::WriteOwner));
    }
    QVERIFY(!watch.Reload());
    QVERIFY2(watch.LastError().contains(QDir::toNativeSeparators(watch.Path())),
             qPrintable(watch.LastError()));
    QVERIFY(watch.Contains("anna"));
    QVERIFY(!watch.Contains("bob"));
    // Nor is it changed: what cannot be read cannot be kept whole.
    QVERIFY(!watch.SetWatched("cid", true));
    QVERIFY(!watch.Contains("cid"));
}

void WatchFileTest::aFailedWriteLeavesTheFileAsItWas_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("the folder is gone") << false;
#if !defined(Q_OS_WIN)
    // A folder's read-only attribute does not keep Windows from writing into it.
    if (::getuid() != 0) // root writes into a read-only folder
        QTest::newRow("a read-only folder") << true;
#endif
}

void WatchFileTest::aFailedWriteLeavesTheFileAsItWas() {
    QFETCH(bool, readOnly);
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkdir(folder));
    WatchFile watch(folder);
    if (readOnly) {
        QVERIFY(WriteFile(watch.Path(), "anna\n"));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    } else {
        QVERIFY(QDir(folder).removeRecursively());
    }
    QVERIFY(!watch.SetWatched("bob", true));
    QVERIFY2(watch.LastError().contains(QDir::toNativeSeparators(watch.Path())),
             qPrintable(watch.LastError()));
    QVERIFY(!watch.Contains("bob"));
    if (!readOnly)
        return;
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QCOMPARE(ReadFile(watch.Path()), QByteArray("anna\n"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"watch.txt"});
}

QTEST_GUILESS_MAIN(WatchFileTest)
#include "WatchFileTest.moc"
