#pragma once

#include <QtGlobal>

namespace kevrola::net {

// Tells a reset connection from one the server closed normally.
//
// QTcpSocket reports both as RemoteHostClosedError, and it has closed its descriptor by the time
// it says so. Without a Content-Length a reset in the middle of the body would then pass for a
// complete answer. The probe keeps a duplicate of the descriptor, so the kernel's view of the
// connection can still be asked after the socket has let go of it: a normal close leaves the
// connection half-open (CLOSE_WAIT), a reset leaves it closed.
//
// Only Linux answers; elsewhere WasReset() is always false and a reset counts as a close.
class ResetProbe {
public:
    ResetProbe() = default;
    ~ResetProbe();
    ResetProbe(const ResetProbe&) = delete;
    ResetProbe& operator=(const ResetProbe&) = delete;

    void Watch(qintptr socketDescriptor);
    bool WasReset() const;
    void Release();

private:
    int descriptor_ = -1;
};

} // namespace kevrola::net
