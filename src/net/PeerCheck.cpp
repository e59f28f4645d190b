/*
 * Asks the kernel for the credentials of the process at the other end of a local socket and
 * compares its user id with this process's effective one, giving none when the query fails or the
 * platform has none.
 */
#include "net/PeerCheck.h"

#if defined(Q_OS_LINUX)
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace kevrola::net {

std::optional<bool> PeerIsThisUser(qintptr socketDescriptor) {
#if defined(Q_OS_LINUX)
    struct ucred peer {};
    socklen_t length = sizeof peer;
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) !=
        0)
        return std::nullopt;
    return peer.uid == ::geteuid();
#else
    (void)socketDescriptor;
    return std::nullopt;
#endif
}

} // namespace kevrola::net
