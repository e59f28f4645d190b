#pragma once

#include <cerrno>
#include <cstring>
#include <string>

#if defined(__linux__)
#include <sys/mount.h>
#endif

namespace kevrola::test {

// A tmpfs of a few pages mounted over an existing folder for as long as it lives, so that
// writes into the folder run out of space for real (ENOSPC). Mounting needs root or the right
// capability; where it is refused, Active() is false and Reason() says why, for the test to skip.
class SmallTmpfs {
public:
    SmallTmpfs(const std::string& folder, unsigned long long bytes) : folder_(folder) {
#if defined(__linux__)
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        active_ =
            ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
        if (!active_)
            reason_ = "cannot mount a tmpfs on " + folder + ": " + std::strerror(errno);
#else
        (void)bytes;
        reason_ = "mounting a tmpfs needs Linux";
#endif
    }
    ~SmallTmpfs() {
#if defined(__linux__)
        // Detached, so that a file the program still holds open cannot keep it mounted.
        if (active_)
            ::umount2(folder_.c_str(), MNT_DETACH);
#endif
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool Active() const {
        return active_;
    }
    const std::string& Reason() const {
        return reason_;
    }

private:
    std::string folder_;
    bool active_ = false;
    std::string reason_;
};

} // namespace kevrola::test
