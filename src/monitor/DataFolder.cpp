/*
 * Wraps the held folder from the platform layer in Qt types. Paths are kept in native form with a
 * trailing separator, the platform's reasons become QStrings, and each raw descriptor the platform
 * opens becomes a QFile through OpenOn. Every method makes one call on `held_` and then translates
 * a failure into `reason`. Copies share the one `held_` through its shared_ptr, so a DataFolder
 * returned by value from Hold() keeps the same held folder.
 */
#include "monitor/DataFolder.h"

#include "monitor/DataFolderCheck.h"
#include "platform/RegularFile.h"

#include <QDir>

namespace kevrola {

namespace {

// The platform's reasons are the system's, in the local 8-bit encoding like strerror()'s.
QString Native(const std::string& reason) {
    return QString::fromLocal8Bit(reason.c_str());
}

// Only tells QFile what the descriptor already allows. Whether a file is created, or how an
// existing one is treated, was decided by the call that made the descriptor, so CreateAnew needs
// no Truncate here.
QIODevice::OpenMode ModeOf(FileAccess access) {
    switch (access) {
    case FileAccess::Read:
        return QIODevice::ReadOnly;
    case FileAccess::Append:
        return QIODevice::WriteOnly | QIODevice::Append;
    case FileAccess::ReadAppend:
        return QIODevice::ReadWrite | QIODevice::Append;
    case FileAccess::ReadWrite:
        return QIODevice::ReadWrite;
    case FileAccess::CreateAnew:
        return QIODevice::WriteOnly;
    }
    // Reached only for a value outside the enum.
    return QIODevice::ReadOnly;
}

bool OpenOn(QFile& file, int fd, FileAccess access, QIODevice::OpenMode extra, QString* reason) {
    // With AutoCloseHandle the QFile owns the descriptor once opened, so the caller must not close
    // it as well.
    if (file.open(fd, ModeOf(access) | extra, QFileDevice::AutoCloseHandle))
        return true;
    if (reason)
        *reason = file.errorString();
    return false;
}

} // namespace

DataFolder::DataFolder(const QString& path) {
    // The trailing separator lets FilePath() simply append a name: "C:/x" becomes "C:\x\" on
    // Windows, and "/home/u/data" becomes "/home/u/data/", giving "/home/u/data/log.txt".
    QString dir = QDir::toNativeSeparators(path);
    if (!dir.endsWith(QDir::separator()))
        dir += QDir::separator();
    path_ = dir;
    // Make() only builds the object. Hold() below is what holds it now.
    held_ = HeldFolder::Make(dir.toStdString());
}

QString DataFolder::QtFilePath(const char* name) const {
    return QDir::fromNativeSeparators(FilePath(name));
}

std::optional<DataFolder> DataFolder::Hold(const QString& path, QString* error) {
    DataFolder folder(path);
    std::string reason;
    FolderRefusal refusal;
    // The copy returned shares `held_` with `folder`.
    if (folder.held_->Hold(&reason, &refusal))
        return folder;
    if (error) {
        // An empty refusal path means no trust check refused the folder, so the system's reason is
        // shown. Otherwise FolderRefusalText names whoever else could change it.
        const QString shown = QDir::toNativeSeparators(path);
        *error = refusal.path.empty()
                     ? tr("Cannot open the data folder %1: %2").arg(shown, Native(reason))
                     : FolderRefusalText(shown, refusal);
    }
    return std::nullopt;
}

bool DataFolder::Open(const char* name, FileAccess access, QFile& file, QString* reason,
                      QIODevice::OpenMode extra) const {
    std::string why;
    const int fd = held_->Open(name, access, &why);
    if (fd < 0) {
        if (reason)
            *reason = Native(why);
        return false;
    }
    return OpenOn(file, fd, access, extra, reason);
}

HeldFolder::ReadResult DataFolder::ReadAll(const char* name, qint64 maxBytes, QByteArray* bytes,
                                           QString* reason) const {
    std::string read;
    std::string why;
    // A negative limit is clamped to 0 before the unsigned cast. Without it, -5 would become
    // 2^64-5, which is no limit at all.
    const HeldFolder::ReadResult result = held_->ReadAll(
        name, static_cast<std::uint64_t>(std::max<qint64>(maxBytes, 0)), &read, &why);
    *bytes = QByteArray(read.data(), static_cast<qsizetype>(read.size()));
    // Set even on success, to whatever text the platform left in `why`.
    if (reason)
        *reason = Native(why);
    return result;
}

bool DataFolder::Replace(const char* name, const QByteArray& bytes, QString* reason) const {
    std::string why;
    // The view points into `bytes` and copies nothing.
    if (held_->Replace(name, std::string_view(bytes.constData(), std::size_t(bytes.size())), &why))
        return true;
    if (reason)
        *reason = Native(why);
    return false;
}

bool DataFolder::Remove(const char* name, QString* reason) const {
    std::string why;
    if (held_->Remove(name, &why))
        return true;
    if (reason)
        *reason = Native(why);
    return false;
}

FileTrust DataFolder::Trust(const char* name) const {
    return held_->Trust(name);
}

HeldFolder::HandlePath DataFolder::PathThroughHandle(const char* name) const {
    return held_->PathThroughHandle(name);
}

bool DataFolder::OpenRegular(const QString& path, FileAccess access, QFile& file, QString* reason,
                             QIODevice::OpenMode extra) {
    std::string why;
    // Has no held folder: the whole path goes to the platform as a std::string.
    const int fd = OpenRegularDescriptor(path.toStdString(), access, &why);
    if (fd < 0) {
        if (reason)
            *reason = Native(why);
        return false;
    }
    return OpenOn(file, fd, access, extra, reason);
}

} // namespace kevrola
