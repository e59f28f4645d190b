#include "demo/HttpConnection.h"

#include <QTcpSocket>

namespace kevrola::demo {

namespace {

// The length of the head up to the blank line that ends it, or -1 while it is incomplete. Bare LF
// line ends are accepted along with CR LF.
qsizetype HeadLength(const QByteArray& buffer) {
    const qsizetype crlf = buffer.indexOf("\r\n\r\n");
    const qsizetype lf = buffer.indexOf("\n\n");
    if (crlf >= 0 && (lf < 0 || crlf < lf)) {
        return crlf;
    }
    return lf;
}

} // namespace

HttpConnection::HttpConnection(QTcpSocket* socket, Responder responder, QObject* parent)
    : QObject(parent), socket_(socket), responder_(std::move(responder)) {
    socket_->setParent(this);
    // Qt then stops pulling from the kernel once a head's worth is buffered, so an endless
    // request costs no memory.
    socket_->setReadBufferSize(MaxHeadBytes + 4);

    connect(socket_, &QTcpSocket::readyRead, this, &HttpConnection::ReadRequest);
    connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &HttpConnection::Drop);
    deadline_.start(HeadTimeoutMs);

    if (socket_->state() != QAbstractSocket::ConnectedState) {
        deleteLater();
    } else if (socket_->bytesAvailable() > 0) {
        QMetaObject::invokeMethod(this, &HttpConnection::ReadRequest, Qt::QueuedConnection);
    }
}

void HttpConnection::ReadRequest() {
    if (answered_) {
        // Whatever follows the head (a body we do not want) is read only so that closing does
        // not reset the connection under the answer.
        socket_->readAll();
        return;
    }
    buffer_ += socket_->readAll();

    // Blank lines before the request line are tolerated, as old clients send them.
    qsizetype leading = 0;
    while (leading < buffer_.size() && (buffer_[leading] == '\r' || buffer_[leading] == '\n')) {
        ++leading;
    }
    if (leading > 0) {
        buffer_.remove(0, leading);
    }

    const qsizetype length = HeadLength(buffer_);
    if (length < 0) {
        if (buffer_.size() > MaxHeadBytes) {
            Drop();
        }
        return;
    }
    if (length > MaxHeadBytes) {
        Drop();
        return;
    }

    answered_ = true;
    const QByteArray answer = responder_(buffer_.left(length));
    buffer_.clear();
    deadline_.start(LingerTimeoutMs);
    socket_->write(answer);
    // Flushes what is still queued, then closes; disconnected() then ends this object.
    socket_->disconnectFromHost();
}

void HttpConnection::Drop() {
    deadline_.stop();
    // abort() may emit disconnected() from within; deleteLater() is safe to call twice.
    socket_->abort();
    deleteLater();
}

} // namespace kevrola::demo
