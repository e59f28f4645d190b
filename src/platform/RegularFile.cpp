#include "platform/RegularFile.h"

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kevrola {

namespace {

std::FILE* Fail(std::string* reason, const char* why) {
    if (reason)
        *reason = why;
    return nullptr;
}

} // namespace

#if defined(_WIN32)
std::FILE* OpenRegularFile(const std::string& utf8Path, const char* mode, std::string* reason) {
    const auto wide = [](const std::string& text) {
        const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(),
                                                 static_cast<int>(text.size()), nullptr, 0);
        std::wstring out(static_cast<std::size_t>(length), L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                              length);
        return out;
    };
    errno = 0;
    std::FILE* f = _wfopen(wide(utf8Path).c_str(), wide(mode).c_str());
    if (!f)
        return Fail(reason, errno != 0 ? std::strerror(errno) : "unknown error");
    return f;
}
#else
std::FILE* OpenRegularFile(const std::string& utf8Path, const char* mode, std::string* reason) {
    const std::string m(mode);
    const bool plus = m.find('+') != std::string::npos;
    int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    switch (m.empty() ? 'r' : m[0]) {
    case 'a':
        flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        break;
    case 'w':
        flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        if (m.find('x') != std::string::npos)
            flags |= O_EXCL;
        break;
    default:
        flags |= plus ? O_RDWR : O_RDONLY;
        break;
    }
    // O_TRUNC would empty a device or a pipe's buffer before the check could
    // refuse it: the file is truncated only once it is known to be regular.
    const bool truncate = (flags & O_TRUNC) != 0;
    flags &= ~O_TRUNC;
    const int fd = ::open(utf8Path.c_str(), flags, 0666);
    if (fd < 0) {
        if (errno == ELOOP)
            return Fail(reason, "it is a symbolic link, which is not followed");
        // A pipe opened for writing with no reader.
        if (errno == ENXIO)
            return Fail(reason, "it is not a regular file");
        return Fail(reason, std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Fail(reason, "it is not a regular file");
    }
    // Regular files never block; the stream reads and writes as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (truncate && ::ftruncate(fd, 0) != 0) {
        const int saved = errno;
        ::close(fd);
        return Fail(reason, std::strerror(saved));
    }
    std::FILE* f = ::fdopen(fd, mode);
    if (!f) {
        const int saved = errno;
        ::close(fd);
        return Fail(reason, std::strerror(saved));
    }
    return f;
}
#endif

} // namespace kevrola
