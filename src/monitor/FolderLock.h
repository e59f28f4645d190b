#pragma once

#include "core/DataFiles.h"
#include "monitor/DataFolder.h"

#include <QCoreApplication>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace kevrola {

// The process that holds a data folder, as its lock file names it.
struct FolderHolder {
    qint64 pid = 0; // 0: the lock file does not say (yet)
    QString appName;
    QString hostName; // empty or this machine's name: it runs here
    bool onThisMachine = true;
};

// One monitor per data folder: two would write every history line twice and overwrite each
// other's "server.dat" while the other reads it. The lock is the file "kevrola.lock" in the
// held folder, locked with the system's lock on files (HeldFolder::TryLock) for as long as the
// object lives; it names the holder as QLockFile does, process, program and machine a line each.
//
// A lock left by a process that has ended (crashed, killed) is taken over at once: the system
// let go of it with the process. One whose file names no holder is taken only after
// StaleLockAge, since its holder may be writing it this very moment. A lock whose holder runs
// is never taken, however old.
class FolderLock {
    Q_DECLARE_TR_FUNCTIONS(kevrola::FolderLock)

public:
    // Takes the folder's lock. On failure returns null with the reason in `error` if given;
    // `holder`, if given, is set when the reason is another process holding it.
    static std::unique_ptr<FolderLock> Acquire(const DataFolder& folder,
                                               std::optional<FolderHolder>* holder = nullptr,
                                               QString* error = nullptr);
    static std::unique_ptr<FolderLock> Acquire(const QString& dir,
                                               std::optional<FolderHolder>* holder = nullptr,
                                               QString* error = nullptr) {
        return Acquire(DataFolder(dir), holder, error);
    }

    QString FilePath() const { return path_; }

private:
    FolderLock(std::unique_ptr<HeldFolder::Lock> lock, QString path)
        : lock_(std::move(lock)), path_(std::move(path)) {}

    std::unique_ptr<HeldFolder::Lock> lock_;
    QString path_;
};

inline constexpr std::chrono::milliseconds StaleLockAge{5000};

} // namespace kevrola
