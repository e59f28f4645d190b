#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace kevrola::net {

// Where a GET's body goes, chunk by chunk, as the answer arrives. The client says when the
// body begins, hands over each chunk at once and says how the request ended; whoever gives
// the sink decides what the bytes become (a file, a parser, both).
class BodySink {
public:
    virtual ~BodySink() = default;

    // What the sink writes to, as messages name it (a file's path).
    virtual QString Name() const = 0;
    // The answer's header is complete: the body begins, `announcedBytes` long if the answer
    // said so (its Content-Length), -1 if not. False, with the reason, fails the request
    // before a byte of the body is taken.
    virtual bool Open(qint64 announcedBytes, QString* reason) = 0;
    // The next bytes of the body, taken before the client reads more. False, with the reason,
    // fails the request; the client then calls Discard().
    virtual bool Write(QByteArrayView bytes, QString* reason) = 0;
    // Bytes taken so far, for messages.
    virtual qint64 Stored() const = 0;
    // The request has ended, whole or not: what arrived stays.
    virtual void Close() = 0;
    // The body is of no use (past the size limit, a write failed): nothing of it may stay.
    // False when what was stored could not be removed.
    virtual bool Discard() = 0;
};

} // namespace kevrola::net
