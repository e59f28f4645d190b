#include "demo/SignalWatcher.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kevrola::demo {

namespace {

// [0] is read by the event loop, [1] written by the handler.
int pipeFds[2] = {-1, -1};

extern "C" void onSignal(int signalNumber) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Non-blocking: if the pipe is somehow full the loop has enough to wake up for already.
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &byte, 1);
    errno = savedErrno;
}

bool setFlags(int fd, bool nonBlocking) {
    const int fdFlags = ::fcntl(fd, F_GETFD);
    if (fdFlags < 0 || ::fcntl(fd, F_SETFD, fdFlags | FD_CLOEXEC) < 0) {
        return false;
    }
    if (!nonBlocking) {
        return true;
    }
    const int flFlags = ::fcntl(fd, F_GETFL);
    return flFlags >= 0 && ::fcntl(fd, F_SETFL, flFlags | O_NONBLOCK) >= 0;
}

} // namespace

SignalWatcher::SignalWatcher(QObject* parent) : QObject(parent) {}

SignalWatcher::~SignalWatcher() {
    if (pipeFds[0] >= 0) {
        delete notifier_;
        // The handlers stay installed; cleared first, a late signal writes to no descriptor
        // rather than to one the number has been reused for.
        const int readFd = pipeFds[0];
        const int writeFd = pipeFds[1];
        pipeFds[0] = pipeFds[1] = -1;
        ::close(readFd);
        ::close(writeFd);
    }
}

bool SignalWatcher::watch(std::initializer_list<int> signalNumbers) {
    if (pipeFds[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pipeFds) != 0) {
            return false;
        }
        if (!setFlags(pipeFds[0], true) || !setFlags(pipeFds[1], true)) {
            return false;
        }
        notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &SignalWatcher::readPipe);
    }
    for (int signalNumber : signalNumbers) {
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        if (::sigaction(signalNumber, &action, nullptr) != 0) {
            return false;
        }
    }
    return true;
}

void SignalWatcher::readPipe() {
    unsigned char byte = 0;
    while (::read(pipeFds[0], &byte, 1) == 1) {
        emit caught(byte);
    }
}

} // namespace kevrola::demo
