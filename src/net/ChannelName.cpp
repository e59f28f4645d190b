#include "net/ChannelName.h"

#include "net/InstanceChannel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kevrola::net {

namespace {

#if defined(Q_OS_UNIX)
// Where the socket may live: a folder of this user's that no one else can write, so that no
// one can take the name first or put a socket of theirs in its place.
QString RuntimeFolder(QString* error) {
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QString();
    };
    QString folder;
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    } else {
        // Qt's own stand-in would say on stderr that the variable is missing, in every run from
        // cron or su; this one is the same kind of folder, quietly.
        folder = QDir::tempPath() + QStringLiteral("/kevrola-%1").arg(::geteuid());
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            return fail(InstanceServer::tr("cannot create the folder %1 for the local socket: %2")
                            .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (folder.isEmpty())
        return fail(InstanceServer::tr("there is no runtime folder for the local socket"));
    struct stat info {};
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return fail(InstanceServer::tr("the folder %1 for the local socket is missing or is no "
                                       "folder")
                        .arg(folder));
    if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return fail(InstanceServer::tr("the folder %1 for the local socket belongs to another "
                                       "user or others may use it (mode %2)")
                        .arg(folder)
                        .arg(static_cast<unsigned>(info.st_mode & 07777), 4, 8, QLatin1Char('0')));
    return folder;
}
#endif

} // namespace

QString InstanceChannelName(const QString& dataDir, QString* error) {
    QFileInfo info(dataDir);
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(info.absoluteFilePath());
#if defined(Q_OS_WIN)
    // Windows compares paths without case: two spellings of one folder share its monitor.
    path = path.toLower();
#endif
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256);
    const QString name = QStringLiteral("kevrola-") + QString::fromLatin1(hash.toHex().left(32));
#if defined(Q_OS_UNIX)
    const QString folder = RuntimeFolder(error);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
#else
    // The pipe's namespace is the system's; Qt gives the pipe per-user security.
    (void)error;
    return name;
#endif
}

} // namespace kevrola::net
