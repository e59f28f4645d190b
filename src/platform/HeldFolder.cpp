/*
 * Holds the parts of HeldFolder that both platforms share: a process-wide registry that gives one
 * object per folder path, the building of file paths, the holding of the folder on first use, and
 * streams and whole-file reads built on OpenIn(). Make() and Holding() compare paths by Key()
 * under registryMutex. Current() takes the object's own mutex_ and reuses native_ until Removed()
 * reports the folder gone; only then does it call OpenChecked() again.
 */
#include "platform/HeldFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace kevrola {

namespace {

#if defined(_WIN32)
constexpr char Separator = '\\';
#else
constexpr char Separator = '/';
#endif

bool IsSeparator(char c) {
#if defined(_WIN32)
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

// The path as the registry compares it: one kind of separator, none at the end.
std::string Key(std::string path) {
#if defined(_WIN32)
    // "C:\data\" and "C:/data" both give the key "C:/data"; the loop below keeps a lone "/" as it
    // is.
    std::replace(path.begin(), path.end(), '\\', '/');
#endif
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::mutex registryMutex;
// Weak entries: the registry never keeps a folder alive, so a path made again after its last user
// let go gets a new object.
std::vector<std::weak_ptr<HeldFolder>> registry;

long ReadSome(int fd, char* into, std::size_t size) {
#if defined(_WIN32)
    // _read takes an unsigned count, so one call asks for at most 1 GiB.
    return ::_read(fd, into, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
#else
    return static_cast<long>(::read(fd, into, size));
#endif
}

void CloseDescriptor(int fd) {
#if defined(_WIN32)
    ::_close(fd);
#else
    ::close(fd);
#endif
}

std::FILE* StreamOf(int fd, const char* mode) {
#if defined(_WIN32)
    return ::_fdopen(fd, mode);
#else
    return ::fdopen(fd, mode);
#endif
}

} // namespace

std::shared_ptr<HeldFolder> HeldFolder::Make(const std::string& utf8Path) {
    std::string path = utf8Path;
    // Trailing separators go, except from a drive root: "C:\" keeps its three characters, while
    // "/data//" becomes "/data".
    while (path.size() > 1 && IsSeparator(path.back()) && !(path.size() == 3 && path[1] == ':'))
        path.pop_back();
    const std::string key = Key(path);
    const std::lock_guard<std::mutex> guard(registryMutex);
    // Expired entries are swept only here; Holding() just skips them through lock().
    registry.erase(std::remove_if(registry.begin(), registry.end(),
                                  [](const std::weak_ptr<HeldFolder>& f) { return f.expired(); }),
                   registry.end());
    for (const std::weak_ptr<HeldFolder>& weak : registry) {
        std::shared_ptr<HeldFolder> folder = weak.lock();
        if (folder && Key(folder->path_) == key)
            return folder;
    }
    // Built with new, since the constructor is private to the class.
    std::shared_ptr<HeldFolder> folder(new HeldFolder(path));
    registry.push_back(folder);
    return folder;
}

std::shared_ptr<HeldFolder> HeldFolder::Holding(const std::string& utf8FilePath,
                                                std::string* name) {
    const std::string key = Key(utf8FilePath);
    // For "/home/u/a.txt" the folder key is "/home/u" and the name "a.txt"; for "/a.txt" slash is
    // 0, so the folder is "/". A path with no separator, or "/" alone, gives null.
    const std::size_t slash = key.rfind('/');
    if (slash == std::string::npos || slash + 1 >= key.size())
        return nullptr;
    const std::string folderKey = Key(key.substr(0, slash == 0 ? 1 : slash));
    const std::lock_guard<std::mutex> guard(registryMutex);
    for (const std::weak_ptr<HeldFolder>& weak : registry) {
        std::shared_ptr<HeldFolder> folder = weak.lock();
        if (folder && Key(folder->path_) == folderKey) {
            if (name)
                *name = key.substr(slash + 1);
            return folder;
        }
    }
    return nullptr;
}

HeldFolder::HeldFolder(std::string path) : path_(std::move(path)) {}

HeldFolder::~HeldFolder() = default;

std::string HeldFolder::FilePath(std::string_view name) const {
    std::string path = path_;
    // A separator is added only when the path lacks one at its end, so the root "/" gives "/name",
    // not "//name".
    if (path.empty() || !IsSeparator(path.back()))
        path += Separator;
    path += name;
    return path;
}

std::shared_ptr<HeldFolder::Native> HeldFolder::Current(std::string* reason,
                                                        FolderRefusal* refusal) {
    const std::lock_guard<std::mutex> guard(mutex_);
    // A held folder is reused until it is found removed; only then is the path walked and checked
    // again.
    if (native_ && !Removed(*native_))
        return native_;
    std::shared_ptr<Native> next = OpenChecked(path_, reason, refusal);
    // A removed folder is let go even when no other can be held: nothing goes into it.
    native_ = next;
    return next;
}

bool HeldFolder::Hold(std::string* reason, FolderRefusal* refusal) {
    return Current(reason, refusal) != nullptr;
}

int HeldFolder::Open(std::string_view name, FileAccess access, std::string* reason) {
    return OpenIn(name, access, reason, nullptr);
}

namespace {

FileAccess AccessOf(std::string_view mode) {
    const bool plus = mode.find('+') != std::string_view::npos;
    // Only the first character and any '+' count: "rb" gives Read, "ab" Append, "a+b" ReadAppend.
    // Any mode not starting with 'a' or 'w', and an empty one, reads.
    switch (mode.empty() ? 'r' : mode[0]) {
    case 'a':
        return plus ? FileAccess::ReadAppend : FileAccess::Append;
    case 'w':
        return FileAccess::CreateAnew;
    default:
        return plus ? FileAccess::ReadWrite : FileAccess::Read;
    }
}

std::FILE* Stream(int fd, const char* mode, std::string* reason) {
    // A failed open has already written its reason, which passes through unchanged.
    if (fd < 0)
        return nullptr;
    std::FILE* f = StreamOf(fd, mode);
    if (!f) {
        if (reason)
            *reason = std::strerror(errno);
        // No stream took the descriptor over, so it is closed here.
        CloseDescriptor(fd);
    }
    return f;
}

} // namespace

std::FILE* HeldFolder::OpenStream(std::string_view name, const char* mode, std::string* reason) {
    return Stream(Open(name, AccessOf(mode), reason), mode, reason);
}

std::FILE* HeldFolder::OpenUnheldStream(const std::string& utf8Path, const char* mode,
                                        std::string* reason) {
    return Stream(OpenUnheld(utf8Path, AccessOf(mode), reason), mode, reason);
}

HeldFolder::ReadResult HeldFolder::ReadAll(std::string_view name, std::uint64_t maxBytes,
                                           std::string* bytes, std::string* reason) {
    bytes->clear();
    bool missing = false;
    const int fd = OpenIn(name, FileAccess::Read, reason, &missing);
    if (fd < 0)
        return missing ? ReadResult::Missing : ReadResult::Failed;
    // A file may claim any size (a device claims none): what counts is what comes.
    constexpr std::size_t Step = 64 * 1024;
    ReadResult result = ReadResult::Read;
    for (;;) {
        const std::size_t old = bytes->size();
        // left is one more than the room still under maxBytes, so a file of exactly maxBytes reads
        // to its end, and one byte past the limit is enough to tell TooLarge. With maxBytes 100
        // and 100 bytes read, left is 1.
        const std::uint64_t left = maxBytes - std::min<std::uint64_t>(maxBytes, old) + 1;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(Step, left));
        // The string grows before the read and is cut back to what came, so it never keeps unread
        // zeros.
        bytes->resize(old + want);
        const long got = ReadSome(fd, bytes->data() + old, want);
        if (got < 0) {
            bytes->resize(old);
            // A read interrupted by a signal is retried with the same room.
            if (errno == EINTR)
                continue;
            if (reason)
                *reason = std::strerror(errno);
            result = ReadResult::Failed;
            break;
        }
        bytes->resize(old + static_cast<std::size_t>(got));
        if (bytes->size() > maxBytes) {
            result = ReadResult::TooLarge;
            break;
        }
        // End of file is reached here only while the total is still within maxBytes.
        if (got == 0)
            break;
    }
    CloseDescriptor(fd);
    // Missing, TooLarge and Failed leave bytes empty, never partly filled.
    if (result != ReadResult::Read)
        bytes->clear();
    return result;
}

} // namespace kevrola
