#pragma once

#include <QtGlobal>
#include <optional>

namespace kevrola::net {

// Whether the process at the other end of a connected local socket runs as this user; none
// where the system does not say (everywhere but Linux, where the socket's folder and the pipe's
// security keep other users out instead).
std::optional<bool> PeerIsThisUser(qintptr socketDescriptor);

} // namespace kevrola::net
