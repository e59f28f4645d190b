#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <functional>

class QTcpSocket;

namespace kevrola::demo {

// One client connection: collects the request head, hands it to the responder, sends the answer
// and closes. It deletes itself once the socket is gone.
class HttpConnection : public QObject {
    Q_OBJECT

public:
    // Limits against clients that never finish their request: such a connection is dropped
    // without an answer.
    static constexpr qsizetype MaxHeadBytes = 16 * 1024;
    static constexpr int HeadTimeoutMs = 10'000;
    // A client that stops reading must not keep a finished connection open forever.
    static constexpr int LingerTimeoutMs = 30'000;

    // Gets the request head (request line and header lines, without the blank line) and returns
    // the complete answer to send.
    using Responder = std::function<QByteArray(const QByteArray& head)>;

    HttpConnection(QTcpSocket* socket, Responder responder, QObject* parent = nullptr);

private:
    void ReadRequest();
    void Drop();

    QTcpSocket* socket_;
    Responder responder_;
    QByteArray buffer_;
    QTimer deadline_;
    bool answered_ = false;
};

} // namespace kevrola::demo
