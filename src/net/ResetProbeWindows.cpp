#include "net/ResetProbe.h"

#include <winsock2.h>
#include <ws2tcpip.h>
// After the socket headers, which it needs.
#include <cstring>
#include <iphlpapi.h>
#include <optional>
#include <vector>

namespace kevrola::net {

namespace {

QByteArray AddressOf(SOCKET socket, int (*ask)(SOCKET, sockaddr*, int*)) {
    sockaddr_storage address{};
    int size = sizeof address;
    if (ask(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return {};
    return QByteArray(reinterpret_cast<const char*>(&address), size);
}

// The table of one address family, or nothing when the system will not give it. It can grow
// between asking for its size and reading it, so the read is tried a few times.
template <typename Query> std::optional<std::vector<char>> ReadTable(Query query) {
    std::vector<char> table(16 * 1024);
    for (int attempt = 0; attempt < 4; ++attempt) {
        ULONG size = static_cast<ULONG>(table.size());
        const ULONG result = query(table.data(), &size);
        if (result == NO_ERROR)
            return table;
        if (result != ERROR_INSUFFICIENT_BUFFER)
            return std::nullopt;
        table.resize(size + 4096);
    }
    return std::nullopt;
}

// The state of the connection between the two addresses: 0 when the table does not list it,
// nothing when the table cannot be read.
std::optional<int> ConnectionState(const QByteArray& local, const QByteArray& peer) {
    const auto* localAddress = reinterpret_cast<const sockaddr*>(local.constData());
    if (local.size() == sizeof(sockaddr_in) && localAddress->sa_family == AF_INET) {
        const auto* mine = reinterpret_cast<const sockaddr_in*>(local.constData());
        const auto* theirs = reinterpret_cast<const sockaddr_in*>(peer.constData());
        const auto table = ReadTable([](void* buffer, ULONG* size) {
            DWORD dwordSize = *size;
            const DWORD result =
                ::GetExtendedTcpTable(buffer, &dwordSize, FALSE, AF_INET, TCP_TABLE_BASIC_ALL, 0);
            *size = dwordSize;
            return static_cast<ULONG>(result);
        });
        if (!table)
            return std::nullopt;
        const auto* rows = reinterpret_cast<const MIB_TCPTABLE*>(table->data());
        for (DWORD i = 0; i < rows->dwNumEntries; ++i) {
            const MIB_TCPROW& row = rows->table[i];
            // The ports sit in the low 16 bits, in network order as in sockaddr_in.
            if (row.dwLocalAddr == mine->sin_addr.s_addr &&
                static_cast<u_short>(row.dwLocalPort) == mine->sin_port &&
                row.dwRemoteAddr == theirs->sin_addr.s_addr &&
                static_cast<u_short>(row.dwRemotePort) == theirs->sin_port)
                return static_cast<int>(row.dwState);
        }
        return 0;
    }
    if (local.size() == sizeof(sockaddr_in6) && localAddress->sa_family == AF_INET6) {
        const auto* mine = reinterpret_cast<const sockaddr_in6*>(local.constData());
        const auto* theirs = reinterpret_cast<const sockaddr_in6*>(peer.constData());
        const auto table = ReadTable([](void* buffer, ULONG* size) {
            return ::GetTcp6Table(static_cast<PMIB_TCP6TABLE>(buffer), size, FALSE);
        });
        if (!table)
            return std::nullopt;
        const auto* rows = reinterpret_cast<const MIB_TCP6TABLE*>(table->data());
        for (DWORD i = 0; i < rows->dwNumEntries; ++i) {
            const MIB_TCP6ROW& row = rows->table[i];
            if (std::memcmp(&row.LocalAddr, &mine->sin6_addr, sizeof row.LocalAddr) == 0 &&
                static_cast<u_short>(row.dwLocalPort) == mine->sin6_port &&
                std::memcmp(&row.RemoteAddr, &theirs->sin6_addr, sizeof row.RemoteAddr) == 0 &&
                static_cast<u_short>(row.dwRemotePort) == theirs->sin6_port)
                return row.State;
        }
        return 0;
    }
    return std::nullopt;
}

} // namespace

ResetProbe::~ResetProbe() {
    Release();
}

void ResetProbe::Watch(qintptr socketDescriptor) {
    Release();
    const auto socket = static_cast<SOCKET>(socketDescriptor);
    if (socketDescriptor == -1)
        return;
    local_ = AddressOf(socket, ::getsockname);
    peer_ = AddressOf(socket, ::getpeername);
    // Only a lookup that finds the connection now can be trusted to mean something when it
    // no longer finds it.
    if (local_.isEmpty() || peer_.size() != local_.size() ||
        ConnectionState(local_, peer_) != MIB_TCP_STATE_ESTAB)
        return;
    WSAPROTOCOL_INFOW info{};
    if (::WSADuplicateSocketW(socket, ::GetCurrentProcessId(), &info) != 0)
        return;
    const SOCKET duplicate = ::WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO,
                                          FROM_PROTOCOL_INFO, &info, 0, WSA_FLAG_OVERLAPPED);
    if (duplicate != INVALID_SOCKET)
        descriptor_ = static_cast<qintptr>(duplicate);
}

bool ResetProbe::WasReset() const {
    if (descriptor_ == -1)
        return false;
    // The duplicate keeps a normally closed connection listed, half-open; a reset one is gone
    // from the table, or listed as closed.
    const std::optional<int> state = ConnectionState(local_, peer_);
    return state && (*state == 0 || *state == MIB_TCP_STATE_CLOSED);
}

void ResetProbe::Release() {
    if (descriptor_ != -1)
        ::closesocket(static_cast<SOCKET>(descriptor_));
    local_.clear();
    peer_.clear();
    descriptor_ = -1;
}

} // namespace kevrola::net
