#pragma once

#include "net/HttpAddress.h"

#include <QByteArray>

namespace kevrola::net {

enum class Method { Head, Get };

// The complete request as it goes on the wire: request line, Host header, blank line. Nothing
// else is sent, in particular no keep-alive: the server ends the answer by closing.
QByteArray BuildRequest(Method method, const HttpAddress& address);

} // namespace kevrola::net
