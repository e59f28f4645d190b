#include "net/ResetProbe.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kevrola::net {

ResetProbe::~ResetProbe() {
    Release();
}

void ResetProbe::Watch(qintptr socketDescriptor) {
    Release();
    if (socketDescriptor >= 0)
        descriptor_ = ::fcntl(static_cast<int>(socketDescriptor), F_DUPFD_CLOEXEC, 0);
}

bool ResetProbe::WasReset() const {
    if (descriptor_ == -1)
        return false;
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(static_cast<int>(descriptor_), IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return false;
    return info.tcpi_state == TCP_CLOSE;
}

void ResetProbe::Release() {
    if (descriptor_ != -1)
        ::close(static_cast<int>(descriptor_));
    descriptor_ = -1;
}

} // namespace kevrola::net
