#include "platform/HeldFolder.h"
#include "platform/UnixTrust.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kevrola {

namespace {

// Enough to look a folder up in and to judge it; on Linux it needs no read permission, only
// the way through, as a path does.
#if defined(O_PATH)
constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

constexpr mode_t PrivateFile = 0600;
constexpr mode_t PrivateFolder = 0700;

int Fail(std::string* reason, const char* why) {
    if (reason)
        *reason = why;
    return -1;
}

int FailErrno(std::string* reason, int error) {
    if (error == ELOOP)
        return Fail(reason, "it is a symbolic link, which is not followed");
    // A pipe opened for writing with no reader.
    if (error == ENXIO)
        return Fail(reason, "it is not a regular file");
    return Fail(reason, std::strerror(error));
}

bool Refuse(std::string* reason, const char* why) {
    Fail(reason, why);
    return false;
}

bool RefuseErrno(std::string* reason, int error) {
    FailErrno(reason, error);
    return false;
}

bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// Opens `name` in `dir` (AT_FDCWD: a path) as `access` says. `made` says whether the file was
// made by this call.
int OpenAt(int dir, const std::string& name, FileAccess access, std::string* reason, bool* missing,
           bool* made = nullptr) {
    if (missing)
        *missing = false;
    if (made)
        *made = false;
    int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    switch (access) {
    case FileAccess::Read:
        flags |= O_RDONLY;
        break;
    case FileAccess::Append:
        flags |= O_WRONLY | O_APPEND;
        break;
    case FileAccess::ReadAppend:
        flags |= O_RDWR | O_APPEND;
        break;
    case FileAccess::ReadWrite:
        flags |= O_RDWR;
        break;
    case FileAccess::CreateAnew:
        flags |= O_WRONLY;
        // The name is taken away first, never opened as it stands: whatever a link there
        // points at stays as it was.
        if (::unlinkat(dir, name.c_str(), 0) != 0 && errno != ENOENT)
            return FailErrno(reason, errno);
        break;
    }
    const bool create = access != FileAccess::Read;
    int fd = -1;
    bool created = false;
    // A file made here is made exclusively, so a dangling link in its place is never
    // followed into a new file elsewhere; an existing one is opened as it is.
    for (int attempt = 0; attempt < 4 && fd < 0; ++attempt) {
        if (create) {
            fd = ::openat(dir, name.c_str(), flags | O_CREAT | O_EXCL, PrivateFile);
            if (fd >= 0) {
                created = true;
                break;
            }
            if (errno != EEXIST || access == FileAccess::CreateAnew)
                break;
        }
        fd = ::openat(dir, name.c_str(), flags);
        // Removed between the two opens: try to make it again.
        if (fd < 0 && !(create && errno == ENOENT))
            break;
    }
    if (fd < 0) {
        const int error = errno;
        if (missing)
            *missing = error == ENOENT;
        return FailErrno(reason, error);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Fail(reason, "it is not a regular file");
    }
    // Whatever the umask says: the monitor's files are the user's alone.
    if (created)
        ::fchmod(fd, PrivateFile);
    // Regular files never block; reads and writes go on as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (made)
        *made = created;
    return fd;
}

std::string Hex(unsigned long long value) {
    constexpr const char* Digits = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 8; ++i, value >>= 4)
        text += Digits[value & 15];
    return text;
}

bool WriteAll(int fd, std::string_view bytes, off_t at, bool positioned) {
    while (!bytes.empty()) {
        const ssize_t wrote = positioned ? ::pwrite(fd, bytes.data(), bytes.size(), at)
                                         : ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
        at += wrote;
    }
    return true;
}

} // namespace

struct HeldFolder::Native {
    int fd = -1;
    std::string real;
    ~Native() {
        if (fd >= 0)
            ::close(fd);
    }
};

struct HeldFolder::Lock::Native {
    int fd = -1;
    std::shared_ptr<HeldFolder::Native> folder;
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
};

std::shared_ptr<HeldFolder::Native>
HeldFolder::OpenChecked(const std::string& path, std::string* reason, FolderRefusal* refusal) {
    auto fail = [reason](const std::string& why) {
        if (reason)
            *reason = why;
        return std::shared_ptr<Native>();
    };
    std::deque<std::string> parts;
    auto push = [&parts](const std::string& text) {
        std::deque<std::string> front;
        for (std::size_t start = 0; start <= text.size();) {
            std::size_t end = text.find('/', start);
            if (end == std::string::npos)
                end = text.size();
            if (end > start)
                front.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        parts.insert(parts.begin(), front.begin(), front.end());
    };
    push(path);
    if (path.empty() || path[0] != '/') {
        char* here = ::getcwd(nullptr, 0);
        if (!here)
            return fail(std::strerror(errno));
        push(here);
        std::free(here);
    }

    // The folders the way goes through, each opened through the one before and judged as it
    // was opened: what is checked is what is held. A symbolic link on the way is followed by
    // hand, and counts as an entry of the folder it is in, which no one else may be able to
    // replace either.
    struct Level {
        std::string path;
        struct stat info;
        int fd;
    };
    std::vector<Level> levels;
    auto closeAll = [&levels] {
        for (const Level& level : levels)
            ::close(level.fd);
        levels.clear();
    };
    struct Entry {
        std::string folder;
        struct stat folderInfo;
        struct stat info; // the folder or link it holds on the way
    };
    std::vector<Entry> entries;
    Level root{"/", {}, ::open("/", FolderFlags)};
    if (root.fd < 0 || ::fstat(root.fd, &root.info) != 0)
        return fail(std::strerror(errno));
    levels.push_back(root);
    int links = 0;
    while (!parts.empty()) {
        const std::string part = parts.front();
        parts.pop_front();
        if (part == ".")
            continue;
        if (part == "..") {
            if (levels.size() > 1) {
                ::close(levels.back().fd);
                levels.pop_back();
            }
            continue;
        }
        const Level& at = levels.back();
        struct stat info {};
        if (::fstatat(at.fd, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = errno;
            closeAll();
            return fail(std::strerror(error));
        }
        entries.push_back({at.path, at.info, info});
        const std::string here = at.path == "/" ? "/" + part : at.path + "/" + part;
        if (S_ISLNK(info.st_mode)) {
            char target[PATH_MAX];
            const ssize_t length = ::readlinkat(at.fd, part.c_str(), target, sizeof target - 1);
            if (length <= 0 || ++links > 40) {
                closeAll();
                return fail(std::strerror(length <= 0 ? errno : ELOOP));
            }
            const std::string to(target, static_cast<std::size_t>(length));
            if (to[0] == '/')
                while (levels.size() > 1) {
                    ::close(levels.back().fd);
                    levels.pop_back();
                }
            push(to);
            continue;
        }
        const int next = ::openat(at.fd, part.c_str(), FolderFlags | O_NOFOLLOW);
        struct stat opened {};
        if (next < 0 || ::fstat(next, &opened) != 0 || opened.st_dev != info.st_dev ||
            opened.st_ino != info.st_ino) {
            const int error = next < 0 ? errno : 0;
            if (next >= 0)
                ::close(next);
            closeAll();
            return fail(error == ENOTDIR || error == 0 || error == ELOOP
                            ? "a folder on the way to it was replaced while it was checked, or is "
                              "no folder"
                            : std::strerror(error));
        }
        levels.push_back({here, opened, next});
    }

    // By value: closeAll() takes the levels the path may come from.
    auto refuse = [&](std::string wrong, FileTrust trust, bool above,
                      const struct stat* entry = nullptr) {
        closeAll();
        if (refusal) {
            *refusal = FolderRefusal{wrong, trust, above, {}};
            if (entry && trust.sticky)
                refusal->entryOwner = TrustOf(*entry).owner;
        }
        return fail(above ? "another user could put a folder of their own in its place"
                          : "another user could change it");
    };
    const FileTrust own = TrustOf(levels.back().info);
    if (!own.Accepted())
        return refuse(levels.back().path, own, false);
    // The nearest first: it says the most about what is wrong.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        const FileTrust above = TrustOf(entry->folderInfo);
        if (above.Accepted())
            continue;
        // In a sticky folder only an entry's owner, the folder's owner and root may rename or
        // remove the entry: /tmp is safe for a folder (or a link) of the user's.
        const uid_t child = entry->info.st_uid;
        if (above.verdict != FileTrust::Verdict::OtherOwner && above.sticky &&
            (child == ::geteuid() || child == 0))
            continue;
        return refuse(entry->folder, above, true, &entry->info);
    }
    auto native = std::make_shared<Native>();
    native->fd = levels.back().fd;
    native->real = levels.back().path;
    levels.pop_back();
    closeAll();
    return native;
}

bool HeldFolder::Removed(const Native& native) {
    struct stat info {};
    return ::fstat(native.fd, &info) != 0 || info.st_nlink == 0;
}

int HeldFolder::OpenUnheld(const std::string& utf8Path, FileAccess access, std::string* reason) {
    return OpenAt(AT_FDCWD, utf8Path, access, reason, nullptr);
}

bool HeldFolder::MakeFolders(const std::string& utf8Path, std::string* reason) {
    for (std::size_t end = 1; end <= utf8Path.size(); ++end) {
        if (end < utf8Path.size() && utf8Path[end] != '/')
            continue;
        const std::string prefix = utf8Path.substr(0, end);
        if (prefix.empty() || prefix.back() == '/')
            continue;
        if (::mkdir(prefix.c_str(), PrivateFolder) == 0) {
            // The umask may have taken more than the group's and others' bits.
            const int fd = ::open(prefix.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) {
                ::fchmod(fd, PrivateFolder);
                ::close(fd);
            }
            continue;
        }
        const int error = errno;
        struct stat info {};
        if (error == EEXIST && ::stat(prefix.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            continue;
        if (reason)
            *reason = error == EEXIST ? "a file is where a folder should be" : std::strerror(error);
        return false;
    }
    return true;
}

int HeldFolder::OpenIn(std::string_view name, FileAccess access, std::string* reason,
                       bool* missing) {
    if (missing)
        *missing = false;
    const std::shared_ptr<Native> native = Current(reason);
    if (!native)
        return -1;
    if (!IsPlainName(name))
        return Fail(reason, "it is no file of the data folder");
    return OpenAt(native->fd, std::string(name), access, reason, missing);
}

bool HeldFolder::Replace(std::string_view name, std::string_view bytes, std::string* reason) {
    const std::shared_ptr<Native> native = Current(reason);
    if (!native)
        return false;
    if (!IsPlainName(name))
        return Refuse(reason, "it is no file of the data folder");
    const std::string target(name);
    static std::atomic<unsigned> serial{0};
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        const unsigned long long salt =
            (static_cast<unsigned long long>(::getpid()) << 32) ^ (serial++ * 2654435761u) ^
            static_cast<unsigned long long>(
                std::chrono::steady_clock::now().time_since_epoch().count());
        temporary = "." + target + "." + Hex(salt);
        fd = ::openat(native->fd, temporary.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, PrivateFile);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return RefuseErrno(reason, errno);
    // The file keeps the permissions it has; one that is new (or no regular file) is private.
    struct stat old {};
    const bool kept = ::fstatat(native->fd, target.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
                      S_ISREG(old.st_mode);
    ::fchmod(fd, kept ? (old.st_mode & 0777) : PrivateFile);
    const bool written = WriteAll(fd, bytes, 0, false) && ::fsync(fd) == 0;
    const int writeError = errno;
    ::close(fd);
    if (written && ::renameat(native->fd, temporary.c_str(), native->fd, target.c_str()) == 0)
        return true;
    const int error = written ? errno : writeError;
    ::unlinkat(native->fd, temporary.c_str(), 0);
    return RefuseErrno(reason, error);
}

bool HeldFolder::Remove(std::string_view name, std::string* reason) {
    const std::shared_ptr<Native> native = Current(reason);
    if (!native)
        return false;
    if (!IsPlainName(name))
        return Refuse(reason, "it is no file of the data folder");
    if (::unlinkat(native->fd, std::string(name).c_str(), 0) == 0 || errno == ENOENT)
        return true;
    return RefuseErrno(reason, errno);
}

FileTrust HeldFolder::Trust(std::string_view name) {
    const std::shared_ptr<Native> native = Current(nullptr);
    struct stat info {};
    if (!native || !IsPlainName(name) ||
        ::fstatat(native->fd, std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return FileTrust();
    FileTrust trust = TrustOf(info);
    // A link's own mode means nothing, and it is never followed: only whose it is counts.
    if (S_ISLNK(info.st_mode) && trust.ownerIsUserOrRoot) {
        trust.verdict = FileTrust::Verdict::Trusted;
        trust.readableByOthers = false;
    }
    return trust;
}

HeldFolder::HandlePath HeldFolder::PathThroughHandle(std::string_view name) {
    std::shared_ptr<Native> native = Current(nullptr);
#if defined(__linux__)
    if (native) {
        const std::string proc = "/proc/self/fd/" + std::to_string(native->fd);
        if (::access(proc.c_str(), F_OK) == 0)
            return {native, proc + "/" + std::string(name)};
    }
#endif
    return {native, FilePath(name)};
}

HeldFolder::Lock::Lock(std::unique_ptr<Native> native) : native_(std::move(native)) {}

HeldFolder::Lock::~Lock() {
    struct stat now {};
    // Only the file this lock holds: another may have taken the name since.
    if (::fstatat(native_->folder->fd, native_->name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        now.st_dev == native_->device && now.st_ino == native_->inode)
        ::unlinkat(native_->folder->fd, native_->name.c_str(), 0);
    ::close(native_->fd);
}

HeldFolder::LockAttempt HeldFolder::TryLock(std::string_view name, std::string_view holderText,
                                            std::chrono::milliseconds staleAge) {
    LockAttempt attempt;
    const std::shared_ptr<Native> native = Current(&attempt.reason);
    if (!native)
        return attempt;
    if (!IsPlainName(name)) {
        attempt.reason = "it is no file of the data folder";
        return attempt;
    }
    const std::string file(name);
    auto holderOf = [](int fd) {
        std::string text(4096, '\0');
        const ssize_t got = ::pread(fd, text.data(), text.size(), 0);
        text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return text;
    };
    // A holder that lets go removes the file: the one locked here must still be the one the
    // name gives, or it is tried again.
    for (int round = 0; round < 8; ++round) {
        bool made = false;
        const int fd =
            OpenAt(native->fd, file, FileAccess::ReadWrite, &attempt.reason, nullptr, &made);
        if (fd < 0)
            return attempt;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EWOULDBLOCK) {
                attempt.heldByOther = true;
                attempt.holderText = holderOf(fd);
            } else {
                attempt.reason =
                    std::string("the file system does not lock files: ") + std::strerror(error);
            }
            ::close(fd);
            return attempt;
        }
        struct stat locked {};
        struct stat named {};
        ::fstat(fd, &locked);
        if (::fstatat(native->fd, file.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            named.st_dev != locked.st_dev || named.st_ino != locked.st_ino) {
            ::close(fd);
            continue;
        }
        if (!made && holderOf(fd).empty()) {
            const auto modified = std::chrono::seconds(locked.st_mtim.tv_sec) +
                                  std::chrono::nanoseconds(locked.st_mtim.tv_nsec);
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            if (now - modified < staleAge) {
                ::close(fd);
                attempt.heldByOther = true;
                return attempt;
            }
        }
        if (::ftruncate(fd, 0) != 0 || !WriteAll(fd, holderText, 0, true)) {
            attempt.reason = std::strerror(errno);
            ::close(fd);
            return attempt;
        }
        auto lock = std::make_unique<Lock::Native>();
        lock->fd = fd;
        lock->folder = native;
        lock->name = file;
        lock->device = locked.st_dev;
        lock->inode = locked.st_ino;
        attempt.lock.reset(new Lock(std::move(lock)));
        attempt.reason.clear();
        return attempt;
    }
    attempt.reason = "the lock file keeps changing";
    return attempt;
}

} // namespace kevrola
