#include "monitor/AppFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace kevrola {

bool IsWritableFolder(const QString& dir) {
    // Asking for permission bits says nothing for root or on network shares;
    // creating a file says it all.
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".kevrola-probe-XXXXXX")));
    return probe.open();
}

namespace {

std::optional<QString> CannotCreate(const QString& dir, QString* error) {
    if (error)
        *error = QCoreApplication::translate("kevrola", "Cannot create the data folder %1")
                     .arg(QDir::toNativeSeparators(dir));
    return std::nullopt;
}

} // namespace

std::optional<QString> ResolveAppDir(const QString& dataDirOption, const QString& executableDir,
                                     QString* error) {
    if (!dataDirOption.isEmpty()) {
        const QString dir = QDir(dataDirOption).absolutePath();
        if (!QDir().mkpath(dir))
            return CannotCreate(dir, error);
        return dir;
    }
    if (IsWritableFolder(executableDir))
        return executableDir;
    const QString perUser = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (perUser.isEmpty() || !QDir().mkpath(perUser))
        return CannotCreate(perUser, error);
    return perUser;
}

} // namespace kevrola
