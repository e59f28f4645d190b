#include "monitor/FolderLock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/stat.h>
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
    void specialFileAtTheLock_data();
    void specialFileAtTheLock();
    void lockGoesWithTheFolder();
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

void FolderLockTest::specialFileAtTheLock_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("says");
#ifdef Q_OS_LINUX
    QTest::newRow("a link to another file") << "link"
                                            << "symbolic link";
    QTest::newRow("a dangling link") << "dangling"
                                     << "symbolic link";
    // Opened for reading and writing, a FIFO would not block; locking and writing it would.
    QTest::newRow("a FIFO") << "fifo"
                            << "not a regular file";
#endif
}

// What stands at the lock's name is never followed or written: the folder cannot be locked.
void FolderLockTest::specialFileAtTheLock() {
#ifdef Q_OS_LINUX
    QFETCH(QString, kind);
    QFETCH(QString, says);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString lock = dir.filePath(QStringLiteral("kevrola.lock"));
    const QString precious = elsewhere.filePath(QStringLiteral("precious"));
    {
        QFile f(precious);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("mine\n");
    }
    if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(precious, lock));
    else if (kind == QLatin1String("dangling"))
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("made")), lock));
    else
        QVERIFY(::mkfifo(QFile::encodeName(lock).constData(), 0600) == 0);
    std::optional<FolderHolder> holder;
    QString error;
    QVERIFY(!FolderLock::Acquire(dir.path(), &holder, &error));
    QVERIFY(!holder);
    QVERIFY2(error.contains(says), qPrintable(error));
    QVERIFY(!QFile::exists(elsewhere.filePath(QStringLiteral("made"))));
    QFile f(precious);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("mine\n"));
#else
    QSKIP("links and FIFOs are Unix matters");
#endif
}

// The lock is in the folder held, not at the path: renamed away, the folder keeps it, and a new
// folder at the path is another folder with a lock of its own.
void FolderLockTest::lockGoesWithTheFolder() {
#ifdef Q_OS_LINUX
    QTemporaryDir top;
    const QString data = top.filePath(QStringLiteral("data"));
    const QString moved = top.filePath(QStringLiteral("moved"));
    QVERIFY(QDir().mkdir(data));
    std::unique_ptr<FolderLock> first = FolderLock::Acquire(data);
    QVERIFY(first);
    QVERIFY(QDir().rename(data, moved));
    QVERIFY(QFile::exists(QDir(moved).filePath(QStringLiteral("kevrola.lock"))));
    std::optional<FolderHolder> holder;
    QVERIFY(!FolderLock::Acquire(moved, &holder));
    QVERIFY(holder);
    QVERIFY(QDir().mkdir(data));
    QString error;
    std::unique_ptr<FolderLock> second = FolderLock::Acquire(data, nullptr, &error);
    QVERIFY2(second, qPrintable(error));
    first.reset();
    QVERIFY(!QFile::exists(QDir(moved).filePath(QStringLiteral("kevrola.lock"))));
    QVERIFY(QFile::exists(QDir(data).filePath(QStringLiteral("kevrola.lock"))));
#else
    QSKIP("a held folder cannot be renamed on Windows");
#endif
}

QTEST_GUILESS_MAIN(FolderLockTest)
#include "FolderLockTest.moc"
