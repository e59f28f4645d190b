#include "net/ResetProbe.h"

#ifdef __linux__
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace kevrola::net {

ResetProbe::~ResetProbe() {
    Release();
}

void ResetProbe::Watch(qintptr socketDescriptor) {
    Release();
#ifdef __linux__
    if (socketDescriptor >= 0)
        descriptor_ = ::fcntl(static_cast<int>(socketDescriptor), F_DUPFD_CLOEXEC, 0);
#else
    Q_UNUSED(socketDescriptor);
#endif
}

bool ResetProbe::WasReset() const {
#ifdef __linux__
    if (descriptor_ < 0)
        return false;
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(descriptor_, IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return false;
    return info.tcpi_state == TCP_CLOSE;
#else
    return false;
#endif
}

void ResetProbe::Release() {
#ifdef __linux__
    if (descriptor_ >= 0)
        ::close(descriptor_);
#endif
    descriptor_ = -1;
}

} // namespace kevrola::net
