#include "monitor/FolderLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>

namespace kevrola {

namespace {

bool IsThisMachine(const QString& lockHost) {
    if (lockHost.isEmpty())
        return true;
#if defined(Q_OS_WIN)
    // QLockFile names a Windows machine by its NetBIOS name (COMPUTERNAME), which need not be
    // its host name, and Windows' machine names are the same in any case.
    return lockHost.compare(qEnvironmentVariable("COMPUTERNAME"), Qt::CaseInsensitive) == 0 ||
           lockHost.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
#else
    return lockHost == QSysInfo::machineHostName();
#endif
}

} // namespace

namespace {

std::unique_ptr<FolderLock> Fail(QString* error, const QString& why) {
    if (error)
        *error = why;
    return nullptr;
}

} // namespace

std::unique_ptr<FolderLock>
FolderLock::Acquire(const QString& dir, std::optional<FolderHolder>* holder, QString* error) {
    if (holder)
        holder->reset();
    const QString folder = QDir::toNativeSeparators(dir);
    std::unique_ptr<FolderLock> lock(
        new FolderLock(QDir(dir).filePath(QLatin1String(LockFileName))));
    lock->lock_.setStaleLockTime(StaleLockAge);
    if (lock->lock_.tryLock(0))
        return lock;

    const QString file = QDir::toNativeSeparators(lock->FilePath());
    if (lock->lock_.error() != QLockFile::LockFailedError)
        return Fail(error, tr("Cannot lock the data folder %1: the lock file %2 cannot be created")
                               .arg(folder, file));

    FolderHolder who;
    if (!lock->lock_.getLockInfo(&who.pid, &who.hostName, &who.appName)) {
        // Being written this very moment, or left empty by a holder killed while it wrote it.
        who = FolderHolder();
        if (holder)
            *holder = who;
        return Fail(error, tr("The data folder %1 is in use by another monitor whose lock file %2 "
                              "does not say which process it is. One monitor per data folder: "
                              "end that one, or use another data folder. If none runs, start "
                              "again in a few seconds.")
                               .arg(folder, file));
    }
    who.onThisMachine = IsThisMachine(who.hostName);
    if (holder)
        *holder = who;
    const QString process = who.appName.isEmpty()
                                ? QString::number(who.pid)
                                : QStringLiteral("%1 (%2)").arg(who.pid).arg(who.appName);
    if (who.onThisMachine)
        return Fail(error, tr("The data folder %1 is in use by another monitor, process %2. One "
                              "monitor per data folder: end that one, or use another data folder.")
                               .arg(folder, process));
    return Fail(error, tr("The data folder %1 is in use by another monitor, process %2 on %3. One "
                          "monitor per data folder: end that one, or use another data folder. If "
                          "no monitor runs on %3 any more, remove %4.")
                           .arg(folder, process, who.hostName, file));
}

} // namespace kevrola
