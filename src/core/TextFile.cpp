#include "core/TextFile.h"

#include "core/Errors.h"

#include <algorithm>
#include <fstream>

namespace kevrola {

std::filesystem::path NativePath(const std::string& utf8Path) {
#if defined(__cpp_char8_t)
    return std::filesystem::path(std::u8string(utf8Path.begin(), utf8Path.end()));
#else
    return std::filesystem::u8path(utf8Path);
#endif
}

std::FILE* OpenFile(const std::string& utf8Path, const char* mode) {
#if defined(_WIN32)
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(NativePath(utf8Path).c_str(), wideMode.c_str());
#else
    return std::fopen(utf8Path.c_str(), mode);
#endif
}

std::string ReadWholeFile(const std::string& path, std::uint64_t maxBytes) {
    constexpr std::size_t ReadBytes = 64 * 1024;
    std::error_code ec;
    if (std::filesystem::is_directory(NativePath(path), ec))
        throw EFOpenError(path);
    std::ifstream in(NativePath(path), std::ios::binary);
    if (!in)
        throw EFOpenError(path);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size > 0 && static_cast<std::uint64_t>(size) > maxBytes)
        throw EFileTooLarge(path, maxBytes);
    // Files of no known size (under /proc, say) fail the seek to the end.
    in.clear();
    in.seekg(0, std::ios::beg);

    const std::uint64_t known = size > 0 ? static_cast<std::uint64_t>(size) : 0;
    std::string bytes;
    // One byte past the limit is what tells a file of exactly the limit from a
    // larger one.
    const std::uint64_t allowed = maxBytes == NoSizeLimit ? NoSizeLimit : maxBytes + 1;
    // Read to the end rather than to the size taken: the file may have grown
    // since, and a size of 0 may be a file whose size the system does not know.
    while (in) {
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
        in.read(bytes.data() + old, static_cast<std::streamsize>(want));
        bytes.resize(old + static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > maxBytes)
            throw EFileTooLarge(path, maxBytes);
    }
    if (in.bad())
        throw EFOpenError(path);
    return bytes;
}

} // namespace kevrola
