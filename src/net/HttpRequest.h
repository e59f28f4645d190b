#pragma once

#include "net/HttpAddress.h"

#include <QByteArray>

namespace kevrola::net {

enum class Method { Head, Get };

// The complete request as it goes on the wire: request line, Host header, blank line. Nothing
// else is sent, in particular no keep-alive: the server ends the answer by closing.
QByteArray BuildRequest(Method method, const HttpAddress& address);

// The same request for an HTTP proxy: the absolute URI in the request line, and the proxy's
// credentials when there are any ("Basic ...").
QByteArray BuildProxyRequest(Method method, const HttpAddress& address,
                             const QByteArray& proxyAuthorization);
// What asks an HTTP proxy for a tunnel to a TLS server.
QByteArray BuildConnectRequest(const HttpAddress& address, const QByteArray& proxyAuthorization);

} // namespace kevrola::net
