#include "monitor/SignalPipe.h"

#include <QList>
#include <QPointer>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

#if !defined(_WIN32)
#include <atomic>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#else
#include "platform/ConsoleBreak.h"

#include <mutex>
#endif

namespace kevrola {

#if !defined(_WIN32)
namespace {

// The handler may run on any thread and at any moment, so the descriptor it writes to is read
// through a lock-free atomic; -1 while no one is watching.
std::atomic<int> writeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);
int readFd = -1;
SignalPipe* owner = nullptr;

extern "C" void OnSignal(int signalNumber) {
    // write() may set errno, and the code this interrupted may be about to read its own.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Non-blocking: if the pipe is full, the event loop has enough to wake up for already.
    [[maybe_unused]] const ssize_t written = ::write(writeFd.load(), &byte, 1);
    errno = savedErrno;
}

// Close-on-exec, so that a program started from here does not inherit the pair; non-blocking,
// so that neither the handler nor the draining can hang.
bool SetFlags(int fd) {
    const int fdFlags = ::fcntl(fd, F_GETFD);
    if (fdFlags < 0 || ::fcntl(fd, F_SETFD, fdFlags | FD_CLOEXEC) < 0)
        return false;
    const int flFlags = ::fcntl(fd, F_GETFL);
    return flFlags >= 0 && ::fcntl(fd, F_SETFL, flFlags | O_NONBLOCK) >= 0;
}

} // namespace

SignalPipe::SignalPipe(QObject* parent) : QObject(parent) {}

SignalPipe::~SignalPipe() {
    if (owner != this)
        return;
    for (int signalNumber : watched_)
        std::signal(signalNumber, SIG_DFL);
    delete notifier_;
    // Cleared before closing: a late signal then writes to no descriptor rather than to one
    // whose number has been reused.
    const int oldWriteFd = writeFd.exchange(-1);
    ::close(readFd);
    ::close(oldWriteFd);
    readFd = -1;
    owner = nullptr;
}

bool SignalPipe::Watch(std::initializer_list<int> signalNumbers) {
    if (owner && owner != this) {
        errno = EBUSY;
        return false;
    }
    if (!owner) {
        int fds[2] = {-1, -1};
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
            return false;
        if (!SetFlags(fds[0]) || !SetFlags(fds[1])) {
            const int savedErrno = errno;
            ::close(fds[0]);
            ::close(fds[1]);
            errno = savedErrno;
            return false;
        }
        readFd = fds[0];
        writeFd.store(fds[1]);
        owner = this;
        notifier_ = new QSocketNotifier(readFd, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &SignalPipe::Drain);
    }
    for (int signalNumber : signalNumbers) {
        struct sigaction action = {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        if (::sigaction(signalNumber, &action, nullptr) != 0)
            return false;
        watched_.push_back(signalNumber);
    }
    return true;
}

void SignalPipe::Drain() {
    // Everything is read before anything is emitted: a receiver may delete this object.
    QList<int> caughtNumbers;
    unsigned char bytes[64];
    for (;;) {
        const ssize_t n = ::read(readFd, bytes, sizeof bytes);
        if (n > 0) {
            for (ssize_t i = 0; i < n; ++i)
                caughtNumbers.append(bytes[i]);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    const QPointer<SignalPipe> self(this);
    for (int signalNumber : std::as_const(caughtNumbers)) {
        emit caught(signalNumber);
        if (!self)
            return;
    }
}
#else
namespace {

// The console's handler thread reads it while the owner may be going away on its own thread.
std::mutex ownerMutex;
SignalPipe* owner = nullptr;

void OnConsoleBreak() {
    const std::lock_guard<std::mutex> lock(ownerMutex);
    if (!owner)
        return;
    // Queued to the owner's thread, and dropped by Qt if the owner is deleted first.
    SignalPipe* target = owner;
    QMetaObject::invokeMethod(
        target, [target] { emit target->caught(SIGINT); }, Qt::QueuedConnection);
}

} // namespace

SignalPipe::SignalPipe(QObject* parent) : QObject(parent) {}

SignalPipe::~SignalPipe() {
    const std::lock_guard<std::mutex> lock(ownerMutex);
    if (owner != this)
        return;
    WatchConsoleBreak(nullptr);
    owner = nullptr;
}

bool SignalPipe::Watch(std::initializer_list<int> signalNumbers) {
    const std::lock_guard<std::mutex> lock(ownerMutex);
    if (owner && owner != this) {
        errno = EBUSY;
        return false;
    }
    for (int signalNumber : signalNumbers) {
        // Ctrl+C and Ctrl+Break are the one way to interrupt a console program; the others
        // have no counterpart to watch, and Windows ends the program in its own way.
        if (signalNumber != SIGINT)
            continue;
        if (!WatchConsoleBreak(OnConsoleBreak)) {
            errno = ENOSYS;
            return false;
        }
        owner = this;
        watched_.push_back(signalNumber);
    }
    return true;
}

void SignalPipe::Drain() {}
#endif

} // namespace kevrola
