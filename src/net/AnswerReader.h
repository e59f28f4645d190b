#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

namespace kevrola::net {

// The status line plus header lines, up to and including the blank line, may not be larger.
inline constexpr qint64 kMaxHeaderBytes = 64 * 1024;

struct HeaderField {
    QByteArray name;  // as sent, surrounding whitespace removed
    QByteArray value; // surrounding whitespace removed
};

// Reads an HTTP/1.0 answer from the bytes of a connection, chunk by chunk, without touching
// sockets or files: the caller feeds what arrives and calls finish() when the server closes.
//
// Header lines may end in CRLF or a bare LF. The first line must be a status line
// ("HTTP/" digit "." digit SP three digits, then SP and a reason or the line end); this is
// checked on the first bytes already, so a stream of garbage fails at once rather than after
// filling the header limit.
//
// When the answer announces a Content-Length, exactly that many body bytes are handed out and
// anything the server sends beyond them is dropped; fewer is a failure at finish().
class AnswerReader {
public:
    enum class State { Header, Body, Complete, Failed };
    // Ignore is for HEAD: the answer has no meaningful body, whatever arrives after the header
    // is counted but not handed out, and the body-describing headers are not checked.
    enum class BodyHandling { Keep, Ignore };

    struct Result {
        bool headerCompleted = false; // this chunk completed a valid header
        QByteArrayView body;          // body bytes carried by this chunk: a view into it
        bool failed = false;          // the answer is broken, see error()
    };

    explicit AnswerReader(BodyHandling bodyHandling = BodyHandling::Keep);

    Result feed(QByteArrayView chunk);
    // The connection has been closed; decides whether the answer is complete.
    State finish();

    State state() const { return m_state; }
    QString error() const { return m_error; }

    // Valid once the header is complete.
    int statusCode() const { return m_statusCode; }
    QByteArray reasonPhrase() const { return m_reason; }
    const QList<HeaderField>& headerFields() const { return m_fields; }
    // The first field of that name (compared case-insensitively).
    std::optional<QByteArray> headerValue(QByteArrayView name) const;
    std::optional<qint64> contentLength() const { return m_contentLength; }

    qint64 headerBytes() const { return m_headerBytes; }
    qint64 bodyBytesKept() const { return m_bodyKept; }
    qint64 bodyBytesReceived() const { return m_bodyReceived; }

private:
    void takeLine(QByteArrayView line);
    void completeHeader();
    QByteArrayView takeBody(QByteArrayView bytes);
    void fail(const QString& error);

    BodyHandling m_bodyHandling;
    State m_state = State::Header;
    QString m_error;

    QByteArray m_line; // the header line being received, without its line end
    bool m_firstLine = true;
    qint64 m_headerBytes = 0;

    int m_statusCode = 0;
    QByteArray m_reason;
    QList<HeaderField> m_fields;
    std::optional<qint64> m_contentLength;

    qint64 m_bodyKept = 0;
    qint64 m_bodyReceived = 0;
};

} // namespace kevrola::net
