/*
 * Decides whether an address or a host name points at this machine or a local network, without any
 * lookup. IPv4 addresses, and IPv6 forms that carry one in their last four bytes, go through a
 * table of network prefixes; other IPv6 addresses are judged by their leading bits. A name is
 * local only as localhost, a name under it, or a local address literal.
 */
#include "net/LocalAddress.h"

#include <initializer_list>

namespace kevrola::net {

namespace {

bool IsLocalIpv4(quint32 address) {
    struct Range {
        quint32 network;
        int bits;
    };
    // Each entry is a network and its prefix length; only the top `bits` bits are compared.
    // Lengths run from 8 to 16, so the shifts stay between 16 and 24.
    static constexpr Range Ranges[] = {
        {0x00000000, 8},  {0x0a000000, 8},  {0x64400000, 10}, {0x7f000000, 8},
        {0xa9fe0000, 16}, {0xac100000, 12}, {0xc0a80000, 16},
    };
    for (const Range& range : Ranges) {
        if ((address >> (32 - range.bits)) == (range.network >> (32 - range.bits)))
            return true;
    }
    return false;
}

// Bytes 12 to 15 as one number, most significant first, the same order as an IPv4 address held in
// a quint32.
quint32 LastFourBytes(const Q_IPV6ADDR& bytes) {
    return (quint32(bytes[12]) << 24) | (quint32(bytes[13]) << 16) | (quint32(bytes[14]) << 8) |
           quint32(bytes[15]);
}

// Whether the address begins with `prefix` followed by `zeros` zero bytes; an empty prefix with 12
// zeros checks the first 12 bytes.
bool StartsWith(const Q_IPV6ADDR& bytes, std::initializer_list<quint8> prefix, int zeros) {
    int i = 0;
    for (const quint8 b : prefix) {
        if (bytes[i++] != b)
            return false;
    }
    for (int end = i + zeros; i < end; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

} // namespace

bool IsLocalAddress(const QHostAddress& address) {
    bool isIpv4 = false;
    // Also the IPv4-mapped form, ::ffff:a.b.c.d.
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    if (isIpv4)
        return IsLocalIpv4(ipv4);
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    // ::, ::1 and the old IPv4-compatible form; the NAT64 prefix, which a gateway turns into the
    // IPv4 address it ends in.
    if (StartsWith(bytes, {}, 12)) {
        const quint32 last = LastFourBytes(bytes);
        // A last value of 0 or 1 is :: or ::1; any other is judged as the IPv4 address it ends in.
        return last <= 1 || IsLocalIpv4(last);
    }
    if (StartsWith(bytes, {0x00, 0x64, 0xff, 0x9b}, 8))
        return IsLocalIpv4(LastFourBytes(bytes));
    // A first byte of fc or fd is fc00::/7; fe with the top bit of the second byte set covers fe80
    // to feff, taking in both fe80::/10 and fec0::/10.
    return (bytes[0] & 0xfe) == 0xfc || (bytes[0] == 0xfe && (bytes[1] & 0x80) == 0x80);
}

bool IsLocalName(const QString& rawHost) {
    QString host = rawHost.toLower();
    // A trailing dot, as in a fully qualified name, is dropped before comparing.
    if (host.endsWith(u'.'))
        host.chop(1);
    if (host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost")))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && IsLocalAddress(address);
}

} // namespace kevrola::net
