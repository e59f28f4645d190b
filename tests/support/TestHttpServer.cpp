#include "support/TestHttpServer.h"

#include <QHostAddress>
#include <QTimer>
#include <chrono>
#include <memory>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif
#ifdef __linux__
#include <linux/sockios.h>
#include <sys/ioctl.h>
#endif

namespace kevrola::test {

namespace {

using namespace std::chrono_literals;

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

qsizetype requestEnd(const QByteArray& received) {
    const qsizetype crlf = received.indexOf("\r\n\r\n");
    const qsizetype lf = received.indexOf("\n\n");
    if (crlf >= 0 && (lf < 0 || crlf + 2 <= lf))
        return crlf + 4;
    return lf >= 0 ? lf + 2 : -1;
}

// Bytes handed to the kernel but not yet taken by the peer. A reset throws them away, so it
// must wait until they are gone.
int unsentBytes(QTcpSocket* socket) {
#ifdef __linux__
    int pending = 0;
    if (::ioctl(static_cast<int>(socket->socketDescriptor()), SIOCOUTQ, &pending) == 0)
        return pending;
#else
    Q_UNUSED(socket);
#endif
    return 0;
}

void resetWhenSent(QTcpSocket* socket) {
    if (socket->bytesToWrite() > 0 || unsentBytes(socket) > 0) {
        QTimer::singleShot(1ms, socket, [socket] { resetWhenSent(socket); });
        return;
    }
    // A zero linger time makes the close send RST instead of FIN.
    linger option{};
    option.l_onoff = 1;
    option.l_linger = 0;
    ::setsockopt(static_cast<decltype(::socket(0, 0, 0))>(socket->socketDescriptor()), SOL_SOCKET,
                 SO_LINGER, reinterpret_cast<const char*>(&option), sizeof option);
    socket->abort();
}

void trickle(QTcpSocket* socket, QByteArray rest) {
    if (rest.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    socket->write(rest.left(1));
    QTimer::singleShot(1ms, socket, [socket, rest = rest.mid(1)] { trickle(socket, rest); });
}

} // namespace

TestHttpServer::TestHttpServer(QObject* parent) : QObject(parent), m_server(this) {
    setDefaultStep(Step::respond(httpAnswer(404, "no answer scripted\n")));
    connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::acceptConnections);
}

TestHttpServer::~TestHttpServer() {
    close();
}

bool TestHttpServer::listen(quint16 port) {
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return false;
    m_port = m_server.serverPort();
    return true;
}

void TestHttpServer::close() {
    m_server.close();
    for (const QPointer<QTcpSocket>& socket : std::as_const(m_connections)) {
        // Not deleted here: close() may be called from a slot that a socket signal led to.
        if (socket) {
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        }
    }
    m_connections.clear();
}

QString TestHttpServer::address(const QString& path) const {
    return QStringLiteral("127.0.0.1:%1%2").arg(m_port).arg(path);
}

void TestHttpServer::setDefaultStep(Step step) {
    m_responder = [step](const QByteArray&) { return step; };
}

void TestHttpServer::setStatusBody(QByteArray body) {
    m_responder = [body](const QByteArray& request) {
        if (request.startsWith("HEAD "))
            return Step::respond(
                httpAnswer(200, {}, {"Content-Length: " + QByteArray::number(body.size())}, false));
        return Step::respond(httpAnswer(200, body));
    };
}

QByteArray TestHttpServer::httpAnswer(int status, QByteArray body, QList<QByteArray> extraHeaders,
                                      bool withContentLength) {
    QByteArray answer =
        "HTTP/1.0 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    if (withContentLength)
        answer += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    for (const QByteArray& line : extraHeaders)
        answer += line + "\r\n";
    answer += "\r\n";
    answer += body;
    return answer;
}

void TestHttpServer::acceptConnections() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        ++m_connectionCount;
        m_connections.removeAll(QPointer<QTcpSocket>());
        m_connections.append(socket);
        auto connection = std::make_shared<Connection>();
        connect(socket, &QTcpSocket::readyRead, this,
                [this, socket, connection] { readRequest(socket, *connection); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void TestHttpServer::readRequest(QTcpSocket* socket, Connection& connection) {
    const QByteArray bytes = socket->readAll();
    // Once answered, whatever else the client sends is read and dropped; leaving it unread
    // would turn the close into a reset.
    if (connection.answered)
        return;
    connection.received += bytes;
    const qsizetype end = requestEnd(connection.received);
    if (end < 0)
        return;
    connection.answered = true;
    // A copy of just the request: the receive buffer is far larger, and long
    // runs keep every request.
    QByteArray request = connection.received.left(end);
    request.squeeze();
    connection.received.clear();
    if (m_recordRequests)
        m_requests.append(request);
    perform(socket, m_script.isEmpty() ? m_responder(request) : m_script.takeFirst());
    emit requestReceived(request);
}

void TestHttpServer::perform(QTcpSocket* socket, const Step& step) {
    switch (step.kind) {
    case Step::Respond:
        socket->write(step.bytes);
        socket->disconnectFromHost();
        break;
    case Step::Trickle:
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        trickle(socket, step.bytes);
        break;
    case Step::ResetAfter:
        socket->write(step.bytes);
        resetWhenSent(socket);
        break;
    case Step::Stall:
        socket->write(step.bytes);
        break;
    }
}

} // namespace kevrola::test
