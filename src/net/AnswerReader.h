#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <optional>

namespace kevrola::net {

// The status line plus header lines, up to and including the blank line, may not be larger.
inline constexpr qint64 MaxHeaderBytes = 64 * 1024;

struct HeaderField {
    QByteArray name;  // as sent, surrounding whitespace removed
    QByteArray value; // surrounding whitespace removed
};

// Reads an HTTP/1.0 answer from the bytes of a connection, chunk by chunk, without touching
// sockets or files: the caller feeds what arrives and calls Finish() when the server closes.
//
// Header lines may end in CRLF or a bare LF. The first line must be a status line
// ("HTTP/" digit "." digit SP three digits, then SP and a reason or the line end); this is
// checked on the first bytes already, so a stream of garbage fails at once rather than after
// filling the header limit.
//
// When the answer announces a Content-Length, exactly that many body bytes are handed out and
// anything the server sends beyond them is dropped; fewer is a failure at Finish().
class AnswerReader {
    Q_DECLARE_TR_FUNCTIONS(kevrola::net::AnswerReader)

public:
    enum class State { Header, Body, Complete, Failed };
    // Ignore is for HEAD: the answer has no meaningful body, whatever arrives after the header
    // is counted but not handed out, and the body-describing headers are not checked.
    enum class BodyHandling { Keep, Ignore };

    struct Result {
        bool headerCompleted = false; // this chunk completed a valid header
        QByteArrayView body;          // body bytes carried by this chunk: a view into it
        bool failed = false;          // the answer is broken, see Error()
    };

    explicit AnswerReader(BodyHandling bodyHandling = BodyHandling::Keep);

    Result Feed(QByteArrayView chunk);
    // The connection has been closed; decides whether the answer is complete.
    State Finish();

    State CurrentState() const { return state_; }
    QString Error() const { return error_; }

    // Valid once the header is complete.
    int StatusCode() const { return statusCode_; }
    const QList<HeaderField>& HeaderFields() const { return fields_; }
    // The first field of that name (compared case-insensitively).
    std::optional<QByteArray> HeaderValue(QByteArrayView name) const;
    std::optional<qint64> ContentLength() const { return contentLength_; }

    qint64 HeaderBytes() const { return headerBytes_; }
    qint64 BodyBytesKept() const { return bodyKept_; }
    qint64 BodyBytesReceived() const { return bodyReceived_; }

private:
    void TakeLine(QByteArrayView line);
    void CompleteHeader();
    QByteArrayView TakeBody(QByteArrayView bytes);
    void Fail(const QString& error);

    BodyHandling bodyHandling_;
    State state_ = State::Header;
    QString error_;

    QByteArray line_; // the header line being received, without its line end
    bool firstLine_ = true;
    qint64 headerBytes_ = 0;

    int statusCode_ = 0;
    QList<HeaderField> fields_;
    std::optional<qint64> contentLength_;

    qint64 bodyKept_ = 0;
    qint64 bodyReceived_ = 0;
};

} // namespace kevrola::net
