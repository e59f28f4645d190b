#pragma once

#include <QHostAddress>
#include <QString>

namespace kevrola::net {

// Whether an address is the user's own machine or their own network rather than the Internet:
// loopback (127.0.0.0/8, ::1), "this host" (0.0.0.0/8, ::, which reach the machine itself),
// the private ranges of RFC 1918 (10/8, 172.16/12, 192.168/16), carrier-grade NAT (100.64/10),
// link-local (169.254/16, fe80::/10), unique-local (fc00::/7) and site-local (fec0::/10); an
// IPv4 address in IPv6 form (::ffff:a.b.c.d, ::a.b.c.d, 64:ff9b::a.b.c.d) is judged as itself.
bool IsLocalAddress(const QHostAddress& address);

// The same for a host as an address names it, without looking it up: "localhost" and the names
// under it (which resolve to loopback by rule), and local address literals. Other names are not
// known to be local until they are resolved.
bool IsLocalName(const QString& host);

} // namespace kevrola::net
