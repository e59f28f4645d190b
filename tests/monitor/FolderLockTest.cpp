#include "monitor/FolderLock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

using kevrola::FolderHolder;
using kevrola::FolderLock;

class FolderLockTest : public QObject {
    Q_OBJECT

private slots:
    void oneHolderAtATime();
    void oldLockOfALiveHolderHolds();
    void lockOfAKilledHolderIsTakenOver();
    void lockThatNamesNoHolder_data();
    void lockThatNamesNoHolder();
    void folderThatCannotHoldALock();
};

void FolderLockTest::oneHolderAtATime() {
    QTemporaryDir dir;
    std::unique_ptr<FolderLock> first = FolderLock::Acquire(dir.path());
    QVERIFY(first);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("kevrola.lock"))));

    // By another path to the same folder too; a link on Windows is a shortcut file, no path.
    const QString link = dir.path() + QStringLiteral("-link");
#if defined(Q_OS_WIN)
    const QStringList paths{dir.path()};
#else
    QVERIFY(QFile::link(dir.path(), link));
    const QStringList paths{dir.path(), link};
#endif
    for (const QString& path : paths) {
        std::optional<FolderHolder> holder;
        QString error;
        QVERIFY(!FolderLock::Acquire(path, &holder, &error));
        QVERIFY(holder);
        QCOMPARE(holder->pid, QCoreApplication::applicationPid());
        QVERIFY(holder->onThisMachine);
        for (const QString& mention :
             {QDir::toNativeSeparators(path), QStringLiteral("in use by another monitor"),
              QStringLiteral("process %1").arg(QCoreApplication::applicationPid())})
            QVERIFY2(error.contains(mention), qPrintable(error));
    }
    QFile::remove(link);

    first.reset();
    QVERIFY(FolderLock::Acquire(dir.path()));
}

// A monitor runs for weeks: the age of its lock says nothing about it.
void FolderLockTest::oldLockOfALiveHolderHolds() {
    QTemporaryDir dir;
    const std::unique_ptr<FolderLock> first = FolderLock::Acquire(dir.path());
    QVERIFY(first);
    QFile lockFile(first->FilePath());
#if defined(Q_OS_WIN)
    // Windows keeps a held lock file open without write sharing: its age cannot be changed.
    if (!lockFile.open(QIODevice::ReadWrite))
        QSKIP("a held lock file cannot be opened for writing on Windows");
#else
    QVERIFY(lockFile.open(QIODevice::ReadWrite));
#endif
    QVERIFY(lockFile.setFileTime(QDateTime::currentDateTime().addDays(-30),
                                 QFileDevice::FileModificationTime));
    lockFile.close();

    std::optional<FolderHolder> holder;
    QVERIFY(!FolderLock::Acquire(dir.path(), &holder));
    QVERIFY(holder);
}

void FolderLockTest::lockOfAKilledHolderIsTakenOver() {
#ifdef Q_OS_LINUX
    QTemporaryDir dir;
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Holds the lock and dies as a killed monitor does, without a chance to let go.
        const std::unique_ptr<FolderLock> lock = FolderLock::Acquire(dir.path());
        ::raise(lock ? SIGKILL : SIGTERM);
        ::_exit(1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGKILL);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("kevrola.lock"))));

    QString error;
    QVERIFY2(FolderLock::Acquire(dir.path(), nullptr, &error), qPrintable(error));
#else
    QSKIP("needs fork()");
#endif
}

void FolderLockTest::lockThatNamesNoHolder_data() {
    QTest::addColumn<int>("ageMs");
    QTest::addColumn<bool>("takenOver");
    // It may be a holder that writes it this very moment.
    QTest::newRow("just made") << 0 << false;
    // Or one killed while it wrote it, which must not keep the folder for ever.
    QTest::newRow("older than a holder takes to write it")
        << int(kevrola::StaleLockAge.count()) * 2 << true;
}

void FolderLockTest::lockThatNamesNoHolder() {
    QFETCH(int, ageMs);
    QFETCH(bool, takenOver);
    QTemporaryDir dir;
    QFile empty(dir.filePath(QStringLiteral("kevrola.lock")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    QVERIFY(empty.setFileTime(QDateTime::currentDateTime().addMSecs(-ageMs),
                              QFileDevice::FileModificationTime));
    empty.close();

    std::optional<FolderHolder> holder;
    QString error;
    const std::unique_ptr<FolderLock> lock = FolderLock::Acquire(dir.path(), &holder, &error);
    QCOMPARE(bool(lock), takenOver);
    if (takenOver)
        return;
    QVERIFY(holder);
    QCOMPARE(holder->pid, qint64(0));
    QVERIFY2(error.contains(QStringLiteral("does not say which process")), qPrintable(error));
}

// Not another monitor's doing: the caller tells the two apart by the holder.
void FolderLockTest::folderThatCannotHoldALock() {
    QTemporaryDir dir;
    const QString notAFolder = dir.filePath(QStringLiteral("file"));
    QFile file(notAFolder);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    std::optional<FolderHolder> holder;
    QString error;
    QVERIFY(!FolderLock::Acquire(notAFolder, &holder, &error));
    QVERIFY(!holder);
    QVERIFY2(error.contains(QStringLiteral("Cannot lock the data folder %1")
                                .arg(QDir::toNativeSeparators(notAFolder))),
             qPrintable(error));
}

QTEST_GUILESS_MAIN(FolderLockTest)
#include "FolderLockTest.moc"
