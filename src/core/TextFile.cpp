#include "core/TextFile.h"

#include "core/Errors.h"

#include <fstream>
#include <iterator>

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

std::string ReadWholeFile(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(NativePath(path), ec))
        throw EFOpenError(path);
    std::ifstream in(NativePath(path), std::ios::binary);
    if (!in)
        throw EFOpenError(path);
    std::string bytes;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        in.seekg(0, std::ios::beg);
        in.read(bytes.data(), size);
        bytes.resize(static_cast<std::size_t>(in.gcount()));
        // The file may have grown since its size was taken; keep the rest too.
        if (in) {
            bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    } else {
        in.seekg(0, std::ios::beg);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (in.bad())
        throw EFOpenError(path);
    return bytes;
}

} // namespace kevrola
