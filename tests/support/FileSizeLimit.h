#pragma once

#if !defined(_WIN32)
#include <csignal>
#include <sys/resource.h>

namespace kevrola::test {

// Lowers the file-size limit of the whole process for as long as it lives, so a
// write past `bytes` fails the way a write to a full disk does (root ignores
// permissions, not this). The old limit and the SIGXFSZ disposition come back
// however the scope is left, a failed check included.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long long bytes) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        active_ = getrlimit(RLIMIT_FSIZE, &saved_) == 0;
        if (!active_)
            return;
        rlimit limited = saved_;
        limited.rlim_cur = static_cast<rlim_t>(bytes);
        active_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        if (active_)
            setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be set; the test should then skip.
    bool Active() const { return active_; }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = SIG_DFL;
    bool active_ = false;
};

} // namespace kevrola::test
#endif
