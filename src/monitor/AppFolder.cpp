#include "monitor/AppFolder.h"

#include "platform/HeldFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace kevrola {

bool IsWritableFolder(const QString& dir) {
    // Asking for permission bits says nothing for root or on network shares;
    // creating a file says it all.
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".kevrola-probe-XXXXXX")));
    return probe.open();
}

QString InstalledCopyMarker() {
#ifdef KEVROLA_INSTALLED_MARKER
    return QStringLiteral(KEVROLA_INSTALLED_MARKER);
#else
    return {};
#endif
}

namespace {

// A system folder such as /usr/bin is writable for root, and a program started
// there by root must not leave its log among the programs.
bool IsInstalledCopy(const QString& executableDir) {
    const QString marker = InstalledCopyMarker();
    return !marker.isEmpty() && QFileInfo::exists(QDir(executableDir).filePath(marker));
}

std::optional<QString> CannotCreate(const QString& dir, QString* error) {
    if (error)
        *error = QCoreApplication::translate("kevrola", "Cannot create the data folder %1")
                     .arg(QDir::toNativeSeparators(dir));
    return std::nullopt;
}

// Whatever the umask: a folder made for the monitor's files is the user's alone (0700).
bool MakeFolders(const QString& dir) {
    return HeldFolder::MakeFolders(QDir::toNativeSeparators(dir).toStdString(), nullptr);
}

} // namespace

QString AbsoluteDataDir(const QString& option, const QString& base) {
    return QDir::cleanPath(QDir(base).absoluteFilePath(option));
}

std::optional<QString> ResolveDataDir(const QString& dataDirOption, const QString& executableDir,
                                      QString* error) {
    if (!dataDirOption.isEmpty()) {
        const QString dir = AbsoluteDataDir(dataDirOption, QDir::currentPath());
        if (!MakeFolders(dir))
            return CannotCreate(dir, error);
        return dir;
    }
    if (!IsInstalledCopy(executableDir) && IsWritableFolder(executableDir))
        return executableDir;
    const QString perUser = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (perUser.isEmpty() || !MakeFolders(perUser))
        return CannotCreate(perUser, error);
    return perUser;
}

} // namespace kevrola
