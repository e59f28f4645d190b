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
    release();
}

void ResetProbe::watch(qintptr socketDescriptor) {
    release();
#ifdef __linux__
    if (socketDescriptor >= 0)
        m_descriptor = ::fcntl(static_cast<int>(socketDescriptor), F_DUPFD_CLOEXEC, 0);
#else
    Q_UNUSED(socketDescriptor);
#endif
}

bool ResetProbe::wasReset() const {
#ifdef __linux__
    if (m_descriptor < 0)
        return false;
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(m_descriptor, IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return false;
    return info.tcpi_state == TCP_CLOSE;
#else
    return false;
#endif
}

void ResetProbe::release() {
#ifdef __linux__
    if (m_descriptor >= 0)
        ::close(m_descriptor);
#endif
    m_descriptor = -1;
}

} // namespace kevrola::net
