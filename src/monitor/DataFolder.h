#pragma once

#include "core/DataFiles.h"
#include "platform/HeldFolder.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <memory>
#include <optional>

namespace kevrola {

// The data folder (the design's AppDir), held open: the one place that knows where it is, makes
// the paths of its files (named in core/DataFiles.h) and opens them, relative to the held
// folder (HeldFolder). Copies share the one held folder of their path.
class DataFolder {
    Q_DECLARE_TR_FUNCTIONS(kevrola::DataFolder)

public:
    DataFolder() = default;
    // The folder at `path`, held from its first use on and checked then.
    explicit DataFolder(const QString& path);
    // Holds the folder now, after checking it and every folder on the way to it (HeldFolder::
    // Hold); none, with what is wrong in the user's words in `error`, when it cannot be held or
    // someone else could change it.
    static std::optional<DataFolder> Hold(const QString& path, QString* error = nullptr);

    bool IsNull() const { return !held_; }
    // As it was given, in native separators, ending in a separator.
    QString Path() const { return path_; }
    // The one way a path of a file in the folder is made.
    QString FilePath(const char* name) const { return path_ + QLatin1String(name); }
    // The same in Qt's separators, as QDir makes paths.
    QString QtFilePath(const char* name) const;

    // Opens `file` on the named file, as `access` says (and `extra`, e.g. Unbuffered). False,
    // with the reason in the system's words in `reason`.
    bool Open(const char* name, FileAccess access, QFile& file, QString* reason,
              QIODevice::OpenMode extra = {}) const;
    // The whole file, if it holds no more than maxBytes of them, counted as they are read.
    HeldFolder::ReadResult ReadAll(const char* name, qint64 maxBytes, QByteArray* bytes,
                                   QString* reason) const;
    // Written beside it and put in its place (HeldFolder::Replace).
    bool Replace(const char* name, const QByteArray& bytes, QString* reason) const;
    bool Remove(const char* name, QString* reason = nullptr) const;
    FileTrust Trust(const char* name) const;
    HeldFolder::HandlePath PathThroughHandle(const char* name) const;
    HeldFolder& Held() const { return *held_; }

    // Any file opened the way the data folder's are: a regular file only, never through a
    // link, never waiting; relative to its folder when that is a held one.
    static bool OpenRegular(const QString& path, FileAccess access, QFile& file, QString* reason,
                            QIODevice::OpenMode extra = {});

private:
    QString path_;
    std::shared_ptr<HeldFolder> held_;
};

} // namespace kevrola
