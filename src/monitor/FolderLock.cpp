/*
 * Takes the one lock per data folder. Acquire writes a three-line holder text (pid, program name,
 * host name) and asks the held folder's TryLock for the lock file, with StaleLockAge. On success
 * it wraps the lock. Otherwise it words either a creation failure or, when another process holds
 * the lock, parses that holder's text into a FolderHolder. The wording then depends on whether the
 * text names a process, and whether that process runs here.
 */
#include "monitor/FolderLock.h"

#include <QCoreApplication>
#include <QSysInfo>

namespace kevrola {

namespace {

// An empty host counts as this machine, so a lock file of only "1234\nkevrola\n" is taken as
// local.
bool IsThisMachine(const QString& lockHost) {
    if (lockHost.isEmpty())
        return true;
#if defined(Q_OS_WIN)
    // QLockFile names a Windows machine by its NetBIOS name (COMPUTERNAME), which need not be
    // its host name, and Windows' machine names are the same in any case.
    return lockHost.compare(qEnvironmentVariable("COMPUTERNAME"), Qt::CaseInsensitive) == 0 ||
           lockHost.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
#else
    // An exact match, case included.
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
FolderLock::Acquire(const DataFolder& folder, std::optional<FolderHolder>* holder, QString* error) {
    // Cleared first so that `holder` stays empty for a failure that is not another process holding
    // the lock.
    if (holder)
        holder->reset();
    QString shownFolder = folder.Path();
    // The separator is dropped for display: "/home/u/data/" becomes "/home/u/data". The size guard
    // keeps a lone "/".
    if (shownFolder.size() > 1)
        shownFolder.chop(1);
    const QString file = folder.FilePath(LockFileName);
    // The same layout that is parsed below, for example "4242\nkevrola\nhost1\n".
    const QByteArray text = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                            QCoreApplication::applicationName().toUtf8() + '\n' +
                            QSysInfo::machineHostName().toUtf8() + '\n';
    HeldFolder::LockAttempt attempt = folder.Held().TryLock(
        LockFileName, std::string_view(text.constData(), std::size_t(text.size())), StaleLockAge);
    if (attempt.lock)
        return std::unique_ptr<FolderLock>(new FolderLock(std::move(attempt.lock), file));
    // Not held by another process: the lock file could not be made, and `holder` stays empty.
    if (!attempt.heldByOther)
        return Fail(error,
                    tr("Cannot lock the data folder %1: the lock file %2 cannot be created "
                       "(%3)")
                        .arg(shownFolder, file, QString::fromLocal8Bit(attempt.reason.c_str())));

    FolderHolder who;
    const QList<QByteArray> lines = QByteArray::fromStdString(attempt.holderText).split('\n');
    bool named = false;
    // An empty or non-numeric first line leaves `named` false, and a pid of 0 or less is rejected
    // too. An empty holder text splits into one empty line and lands here.
    who.pid = lines.value(0).trimmed().toLongLong(&named);
    if (!named || who.pid <= 0) {
        // Being written this very moment, or left empty by a holder killed while it wrote it.
        who = FolderHolder();
        if (holder)
            *holder = who;
        return Fail(error, tr("The data folder %1 is in use by another monitor whose lock file %2 "
                              "does not say which process it is. One monitor per data folder: "
                              "end that one, or use another data folder. If none runs, start "
                              "again in a few seconds.")
                               .arg(shownFolder, file));
    }
    // value() gives an empty array for a missing line, so a file holding only a pid has no program
    // and no host, and counts as this machine.
    who.appName = QString::fromUtf8(lines.value(1).trimmed());
    who.hostName = QString::fromUtf8(lines.value(2).trimmed());
    who.onThisMachine = IsThisMachine(who.hostName);
    if (holder)
        *holder = who;
    // Pid 4242 with program "kevrola" gives "4242 (kevrola)". With no program it gives "4242".
    const QString process = who.appName.isEmpty()
                                ? QString::number(who.pid)
                                : QStringLiteral("%1 (%2)").arg(who.pid).arg(who.appName);
    if (who.onThisMachine)
        return Fail(error, tr("The data folder %1 is in use by another monitor, process %2. One "
                              "monitor per data folder: end that one, or use another data folder.")
                               .arg(shownFolder, process));
    // Removing the lock file is suggested only when the holder is on another machine.
    return Fail(error, tr("The data folder %1 is in use by another monitor, process %2 on %3. One "
                          "monitor per data folder: end that one, or use another data folder. If "
                          "no monitor runs on %3 any more, remove %4.")
                           .arg(shownFolder, process, who.hostName, file));
}

} // namespace kevrola
