#pragma once

#include "platform/FileTrust.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace kevrola {

// How a file of a folder is opened. Every way takes only a regular file, never through a
// symbolic link, and never waits for a pipe's other end; a file it makes is the user's alone
// (0600 on Unix, whatever the umask).
enum class FileAccess {
    Read,       // an existing file, from its start
    Append,     // writes go to the end; made when missing
    ReadAppend, // the same, and reads from anywhere
    ReadWrite,  // reads and writes anywhere; made when missing, never emptied
    CreateAnew, // whatever has the name is removed, and a new, empty file made
};

// A folder on the way to the data folder, or the data folder itself, that someone else could
// change or put another folder in place of.
struct FolderRefusal {
    std::string path; // as the system resolved it
    FileTrust trust;
    bool above = false; // a folder on the way, not the data folder itself
    // A sticky folder on the way whose entry on the way (a folder, or a symbolic link) is
    // another user's: that user's name.
    std::string entryOwner;
};

// A data folder, opened once and held: every file in it is opened, made, replaced, removed
// and locked relative to the held folder, so that a folder renamed away takes the program's
// files with it and nothing is written into one put in its place. On Unix the handle is the
// folder's descriptor (openat, renameat, unlinkat, all without following a link); on Windows
// it is a handle that shares no deletion, so that the folder cannot be renamed or removed
// while it is held, and its files are opened by their paths in it.
//
// Holding comes with the first use, after a check of the folder and of every folder on the
// way to it (Hold()). Should the held folder be removed (renamed is not removed), the next use
// holds what the path names then, checked again. One handle per path and process: Make()
// hands out the one there is. Safe to use from several threads. Paths and names are UTF-8;
// reasons are the system's words, in the local 8-bit encoding as strerror() gives them.
class HeldFolder {
public:
    static std::shared_ptr<HeldFolder> Make(const std::string& utf8Path);
    // The held folder whose path is the folder of `utf8FilePath`, and the file's name; null
    // when no folder of that path has been made.
    static std::shared_ptr<HeldFolder> Holding(const std::string& utf8FilePath, std::string* name);
    // A file opened by its path alone, in the same ways, for files of no held folder.
    static int OpenUnheld(const std::string& utf8Path, FileAccess access, std::string* reason);
    static std::FILE* OpenUnheldStream(const std::string& utf8Path, const char* mode,
                                       std::string* reason);
    // Makes the folder and those above it that are missing, each 0700 on Unix whatever the
    // umask; on Windows each takes what its parent hands down.
    static bool MakeFolders(const std::string& utf8Path, std::string* reason);

    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // The path as it was given, without a separator at its end (except for a root).
    const std::string& Path() const { return path_; }
    // The one way a file's path in the folder is made.
    std::string FilePath(std::string_view name) const;

    // Holds the folder now, if it is not held. Each folder on the way must be the user's or
    // root's and writable by no one else, except a sticky folder (such as /tmp) for an entry
    // of the user's or root's; the folder itself must be trusted (FileTrust). On Windows the
    // owner and the DACL of each (WindowsAcl.h). False, with the reason, and in `refusal` the
    // folder someone else could change when that is the reason.
    bool Hold(std::string* reason, FolderRefusal* refusal = nullptr);

    // A descriptor open on the file (a C runtime one on Windows), -1 with the reason.
    int Open(std::string_view name, FileAccess access, std::string* reason);
    // The same as a stream, the access taken from fopen()'s mode ("rb", "ab", "a+b", "wb").
    std::FILE* OpenStream(std::string_view name, const char* mode, std::string* reason);

    enum class ReadResult { Read, Missing, TooLarge, Failed };
    // The whole file, if it holds no more than maxBytes: the limit is on the bytes read, not
    // on the size the file claims, and no more than one byte past it is read.
    ReadResult ReadAll(std::string_view name, std::uint64_t maxBytes, std::string* bytes,
                       std::string* reason);
    // Writes the bytes into a new file beside it and renames that into its place: a crash or a
    // full disk leaves the old file whole. On Unix the file keeps its mode, and a new one is
    // 0600; on Windows either gets the private DACL of what the program makes.
    bool Replace(std::string_view name, std::string_view bytes, std::string* reason);
    // True when the file is gone, also when it never was.
    bool Remove(std::string_view name, std::string* reason);
    // Who owns the file and who may write it; a link is judged by its owner alone, since it is
    // never followed. Missing when it is not there or the folder cannot be held.
    FileTrust Trust(std::string_view name);

    // A path that reaches the file through the held folder, for code that opens files only by
    // path (QSettings): on Linux through /proc/self/fd; elsewhere, where the held folder cannot
    // be renamed, the file's own path. Valid while the object lives.
    struct HandlePath {
        std::shared_ptr<const void> keep;
        std::string path;
    };
    HandlePath PathThroughHandle(std::string_view name);

    // The folder's lock, held until the object goes, which removes the lock file. The system's
    // lock on the file (flock, or a handle that shares no writing) is what holds it: a process
    // that ends, even killed, lets go.
    class Lock {
    public:
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        friend class HeldFolder;
        struct Native;
        explicit Lock(std::unique_ptr<Native> native);
        std::unique_ptr<Native> native_;
    };
    struct LockAttempt {
        std::unique_ptr<Lock> lock; // null: not taken
        bool heldByOther = false;   // another process holds it: see holderText; else `reason`
        std::string holderText;     // what the lock file says of its holder, perhaps nothing
        std::string reason;
    };
    // Takes the lock file `name` and writes `holderText` into it. A lock file that says nothing
    // and is younger than `staleAge` is left to whoever is writing it, though its lock is free.
    LockAttempt TryLock(std::string_view name, std::string_view holderText,
                        std::chrono::milliseconds staleAge);

private:
    struct Native;
    explicit HeldFolder(std::string path);
    // The held folder, held now if need be; null with the reason when it cannot be.
    std::shared_ptr<Native> Current(std::string* reason, FolderRefusal* refusal = nullptr);
    static std::shared_ptr<Native> OpenChecked(const std::string& path, std::string* reason,
                                               FolderRefusal* refusal);
    static bool Removed(const Native& native);
    // Open(), saying also whether the reason is that there is no such file.
    int OpenIn(std::string_view name, FileAccess access, std::string* reason, bool* missing);

    std::string path_;
    std::mutex mutex_;
    std::shared_ptr<Native> native_;
};

} // namespace kevrola
