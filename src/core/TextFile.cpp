#include "core/TextFile.h"

#include "core/Errors.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

namespace kevrola {

namespace {

std::atomic<FileOpener> opener{PlainOpenFile};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

std::filesystem::path NativePath(const std::string& utf8Path) {
#if defined(__cpp_char8_t)
    return std::filesystem::path(std::u8string(utf8Path.begin(), utf8Path.end()));
#else
    return std::filesystem::u8path(utf8Path);
#endif
}

std::FILE* PlainOpenFile(const std::string& utf8Path, const char* mode, std::string* reason) {
    errno = 0;
#if defined(_WIN32)
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    std::FILE* f = _wfopen(NativePath(utf8Path).c_str(), wideMode.c_str());
#else
    std::FILE* f = std::fopen(utf8Path.c_str(), mode);
#endif
    if (!f && reason)
        *reason = errno != 0 ? std::strerror(errno) : "unknown error";
    return f;
}

void SetFileOpener(FileOpener next) {
    opener.store(next ? next : PlainOpenFile);
}

std::FILE* OpenFile(const std::string& utf8Path, const char* mode, std::string* reason) {
    return opener.load()(utf8Path, mode, reason);
}

std::string ReadWholeFile(const std::string& path, std::uint64_t maxBytes) {
    constexpr std::size_t ReadBytes = 64 * 1024;
    // fopen() takes a folder, whose size then reads as anything.
    std::error_code ec;
    if (std::filesystem::is_directory(NativePath(path), ec))
        throw EFOpenError(path);
    // The program's opener takes only regular files: a pipe in the way fails
    // here rather than hanging the read.
    const std::unique_ptr<std::FILE, FileCloser> in(OpenFile(path, "rb"));
    if (!in)
        throw EFOpenError(path);
    std::FILE* f = in.get();
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    if (size > 0 && static_cast<std::uint64_t>(size) > maxBytes)
        throw EFileTooLarge(path, maxBytes);
    // Files of no known size (under /proc, say) fail the seek to the end.
    std::clearerr(f);
    std::fseek(f, 0, SEEK_SET);

    const std::uint64_t known = size > 0 ? static_cast<std::uint64_t>(size) : 0;
    std::string bytes;
    // One byte past the limit is what tells a file of exactly the limit from a
    // larger one.
    const std::uint64_t allowed = maxBytes == NoSizeLimit ? NoSizeLimit : maxBytes + 1;
    // Read to the end rather than to the size taken: the file may have grown
    // since, and a size of 0 may be a file whose size the system does not know.
    for (;;) {
        const std::size_t old = bytes.size();
        // The size taken in one read, and a byte more to meet the end at once.
        const std::uint64_t step = old < known ? known - old + 1 : ReadBytes;
        const auto want = static_cast<std::size_t>(std::min(step, allowed - old));
        if (bytes.capacity() < old + want) {
            // Grown in steps that stop at the limit, never doubling far past it.
            const std::uint64_t next = std::max<std::uint64_t>(bytes.capacity() * 2, old + want);
            bytes.reserve(static_cast<std::size_t>(std::min(next, allowed)));
        }
        bytes.resize(old + want);
        const std::size_t got = std::fread(bytes.data() + old, 1, want, f);
        bytes.resize(old + got);
        if (bytes.size() > maxBytes)
            throw EFileTooLarge(path, maxBytes);
        if (got < want)
            break;
    }
    if (std::ferror(f))
        throw EFOpenError(path);
    return bytes;
}

} // namespace kevrola
