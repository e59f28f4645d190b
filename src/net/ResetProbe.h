#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace kevrola::net {

// Tells a reset connection from one the server closed normally.
//
// QTcpSocket reports both as RemoteHostClosedError, on Linux and on Windows alike, and it has
// closed its descriptor by the time it says so. Without a Content-Length a reset in the middle
// of the body would then pass for a complete answer. The probe keeps a duplicate of the socket,
// so the connection outlives Qt's descriptor and the system's view of it can still be asked: a
// normal close leaves it half-open (CLOSE_WAIT), a reset leaves it closed.
//
// Linux answers from the socket itself (TCP_INFO). Windows has no such option; there the
// connection is looked up in the system's table of TCP connections by its addresses. When that
// lookup cannot find the connection while it is still up, the probe stays silent rather than
// call a good answer reset. Elsewhere WasReset() is always false and a reset counts as a close.
// One source file per system: ResetProbeLinux.cpp, ResetProbeWindows.cpp, ResetProbeOther.cpp.
class ResetProbe {
public:
    ResetProbe() = default;
    ~ResetProbe();
    ResetProbe(const ResetProbe&) = delete;
    ResetProbe& operator=(const ResetProbe&) = delete;

    // Of a connected socket.
    void Watch(qintptr socketDescriptor);
    bool WasReset() const;
    void Release();

private:
    qintptr descriptor_ = -1;
    // Windows: the connection's own address and its peer's (sockaddr bytes), taken while it is
    // up: a reset socket no longer has a peer to ask for.
    QByteArray local_;
    QByteArray peer_;
};

} // namespace kevrola::net
