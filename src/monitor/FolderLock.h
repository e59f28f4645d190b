#pragma once

#include "core/DataFiles.h"

#include <QCoreApplication>
#include <QLockFile>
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
// folder, held for as long as the object lives.
//
// A lock left by a process that has ended (crashed, killed) is taken over: at once when the
// file names the process, after StaleLockAge when it names none (the holder was killed while
// it wrote the file). A lock whose holder runs is never taken, however old: the holder also
// keeps the file locked with the system's file lock, which QLockFile must get before it
// removes a lock it takes for stale.
class FolderLock {
    Q_DECLARE_TR_FUNCTIONS(kevrola::FolderLock)

public:
    // Takes the folder's lock. On failure returns null with the reason in `error` if given;
    // `holder`, if given, is set when the reason is another process holding it.
    static std::unique_ptr<FolderLock> Acquire(const QString& dir,
                                               std::optional<FolderHolder>* holder = nullptr,
                                               QString* error = nullptr);

    QString FilePath() const { return lock_.fileName(); }

private:
    explicit FolderLock(const QString& lockFilePath) : lock_(lockFilePath) {}

    QLockFile lock_;
};

inline constexpr std::chrono::milliseconds StaleLockAge{5000};

} // namespace kevrola
