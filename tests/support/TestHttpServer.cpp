#include "support/TestHttpServer.h"

#include "support/Wine.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QSslKey>
#include <QSslSocket>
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

QByteArray ReasonPhrase(int status) {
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

qsizetype RequestEnd(const QByteArray& received) {
    const qsizetype crlf = received.indexOf("\r\n\r\n");
    const qsizetype lf = received.indexOf("\n\n");
    if (crlf >= 0 && (lf < 0 || crlf + 2 <= lf))
        return crlf + 4;
    return lf >= 0 ? lf + 2 : -1;
}

// Bytes handed to the kernel but not yet taken by the peer. A reset throws them away, so it
// must wait until they are gone.
int UnsentBytes(QTcpSocket* socket) {
#ifdef __linux__
    int pending = 0;
    if (::ioctl(static_cast<int>(socket->socketDescriptor()), SIOCOUTQ, &pending) == 0)
        return pending;
#else
    Q_UNUSED(socket);
#endif
    return 0;
}

void ResetWhenSent(QTcpSocket* socket) {
    if (socket->bytesToWrite() > 0 || UnsentBytes(socket) > 0) {
        QTimer::singleShot(1ms, socket, [socket] { ResetWhenSent(socket); });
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

// Keeps about one chunk queued for the peer: enough to stream at full speed, little enough that
// the server's own memory stays flat however long the stream runs.
void SendEndlessly(QTcpSocket* socket) {
    static const QByteArray chunk = QByteArray("7,100,flood\r\n").repeated(5000);
    auto topUp = [socket] {
        if (socket->state() == QAbstractSocket::ConnectedState &&
            socket->bytesToWrite() < chunk.size())
            socket->write(chunk);
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
    topUp();
}

void Trickle(QTcpSocket* socket, QByteArray rest) {
    if (rest.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    socket->write(rest.left(1));
    QTimer::singleShot(1ms, socket, [socket, rest = rest.mid(1)] { Trickle(socket, rest); });
}

} // namespace

TestHttpServer::TestHttpServer(QObject* parent) : QObject(parent), server_(this) {
    responder_ = [](const QByteArray&) {
        return Step::Respond(HttpAnswer(404, "no answer scripted\n"));
    };
    connect(&server_, &QTcpServer::newConnection, this, &TestHttpServer::AcceptConnections);
}

TestHttpServer::~TestHttpServer() {
    Close();
}

bool TestHttpServer::Listen(quint16 port, const QHostAddress& address) {
    const bool front = tls_ && UnderWine();
    if (!server_.listen(address, front ? 0 : port))
        return false;
    address_ = address;
    port_ = server_.serverPort();
    if (front && !StartFront(port)) {
        server_.close();
        return false;
    }
    return true;
}

bool TestHttpServer::StartFront(quint16 port) {
    using namespace std::chrono_literals;
    if (!frontControl_.isListening() && !frontControl_.listen(QHostAddress::LocalHost))
        return false;
    const QStringList arguments{QStringLiteral(KEVROLA_TEST_PYTHON),
                                QStringLiteral(KEVROLA_TEST_TLS_FRONT),
                                HostPath(certificatePath_),
                                HostPath(keyPath_),
                                QString::number(server_.serverPort()),
                                QString::number(frontControl_.serverPort()),
                                QString::number(port)};
    if (!StartHostProgram(arguments))
        return false;
    // It says its port on the line it keeps open.
    if (!frontControl_.waitForNewConnection(20000))
        return false;
    frontLine_ = frontControl_.nextPendingConnection();
    QByteArray line;
    while (frontLine_ && !line.endsWith('\n') && frontLine_->waitForReadyRead(20000))
        line += frontLine_->readAll();
    bool ok = false;
    const uint frontPort = line.trimmed().toUInt(&ok);
    if (!ok || frontPort == 0 || frontPort > 65535)
        return false;
    port_ = static_cast<quint16>(frontPort);
    return true;
}

void TestHttpServer::Close() {
    // The front ends with its line, and with it its port.
    if (frontLine_)
        frontLine_->abort();
    delete frontLine_;
    server_.close();
    for (const QPointer<QTcpSocket>& socket : std::as_const(connections_)) {
        // Not deleted here: Close() may be called from a slot that a socket signal led to.
        if (socket) {
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        }
    }
    connections_.clear();
}

int TestHttpServer::OpenConnectionCount() const {
    int open = 0;
    for (const QPointer<QTcpSocket>& socket : connections_) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            ++open;
    }
    return open;
}

QString TestHttpServer::Address(const QString& path, const QString& host) const {
    const QString shown = !host.isEmpty() ? host
                          : address_.protocol() == QAbstractSocket::IPv6Protocol
                              ? u'[' + address_.toString() + u']'
                              : address_.toString();
    return QStringLiteral("%1%2:%3%4")
        .arg(tls_ ? QStringLiteral("https://") : QString(), shown)
        .arg(port_)
        .arg(path);
}

bool TestHttpServer::UseTls(const QString& certificatePath, const QString& keyPath) {
    QFile keyFile(keyPath);
    if (!keyFile.open(QIODevice::ReadOnly))
        return false;
    const QByteArray pem = keyFile.readAll();
    QSslKey key(pem, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(pem, QSsl::Ec, QSsl::Pem);
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certificatePath, QSsl::Pem);
    if (key.isNull() || chain.isEmpty())
        return false;
    certificatePath_ = certificatePath;
    keyPath_ = keyPath;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    tls_ = configuration;
    // Already listening: the front goes before the port it has.
    if (UnderWine() && server_.isListening() && !frontLine_)
        return StartFront(0);
    return true;
}

void TestHttpServer::Listener::incomingConnection(qintptr descriptor) {
    if (!owner_->tls_ || owner_->frontLine_) {
        QTcpServer::incomingConnection(descriptor);
        return;
    }
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setSslConfiguration(*owner_->tls_);
    addPendingConnection(socket);
    socket->startServerEncryption();
}

void TestHttpServer::SetStatusBody(QByteArray body) {
    responder_ = [body](const QByteArray& request) {
        if (request.startsWith("HEAD "))
            return Step::Respond(
                HttpAnswer(200, {}, {"Content-Length: " + QByteArray::number(body.size())}, false));
        return Step::Respond(HttpAnswer(200, body));
    };
}

QByteArray TestHttpServer::HttpAnswer(int status, QByteArray body, QList<QByteArray> extraHeaders,
                                      bool withContentLength) {
    QByteArray answer =
        "HTTP/1.0 " + QByteArray::number(status) + ' ' + ReasonPhrase(status) + "\r\n";
    if (withContentLength)
        answer += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    for (const QByteArray& line : extraHeaders)
        answer += line + "\r\n";
    answer += "\r\n";
    answer += body;
    return answer;
}

void TestHttpServer::AcceptConnections() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        ++connectionCount_;
        connections_.removeAll(QPointer<QTcpSocket>());
        connections_.append(socket);
        auto connection = std::make_shared<Connection>();
        connect(socket, &QTcpSocket::readyRead, this,
                [this, socket, connection] { ReadRequest(socket, *connection); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void TestHttpServer::ReadRequest(QTcpSocket* socket, Connection& connection) {
    const QByteArray bytes = socket->readAll();
    // Once answered, whatever else the client sends is read and dropped; leaving it unread
    // would turn the close into a reset.
    if (connection.answered)
        return;
    connection.received += bytes;
    const qsizetype end = RequestEnd(connection.received);
    if (end < 0)
        return;
    connection.answered = true;
    // A copy of just the request: the receive buffer is far larger, and long
    // runs keep every request.
    QByteArray request = connection.received.left(end);
    request.squeeze();
    connection.received.clear();
    if (recordRequests_)
        requests_.append(request);
    Perform(socket, script_.isEmpty() ? responder_(request) : script_.takeFirst());
    emit requestReceived(request);
}

void TestHttpServer::Perform(QTcpSocket* socket, const Step& step) {
    switch (step.kind) {
    case Step::Kind::Respond:
        socket->write(step.bytes);
        socket->disconnectFromHost();
        break;
    case Step::Kind::Trickle:
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        Trickle(socket, step.bytes);
        break;
    case Step::Kind::ResetAfter:
        socket->write(step.bytes);
        ResetWhenSent(socket);
        break;
    case Step::Kind::Stall:
        socket->write(step.bytes);
        break;
    case Step::Kind::Endless:
        socket->write(step.bytes);
        SendEndlessly(socket);
        break;
    case Step::Kind::Later:
        QTimer::singleShot(step.pause, socket, [socket, bytes = step.bytes] {
            socket->write(bytes);
            socket->disconnectFromHost();
        });
        break;
    }
}

} // namespace kevrola::test
