#include "support/TestProxy.h"

#include <QHostAddress>
#include <QUrl>

namespace kevrola::test {

namespace {

// Returns the trimmed value of the first line whose name matches case-insensitively, or an empty
// array. Trimming also drops the '\r' that splitting on '\n' leaves behind, so
// "Proxy-Authorization: Basic abc\r" gives "Basic abc".
QByteArray HeaderValue(const QByteArray& header, const QByteArray& name) {
    for (const QByteArray& line : header.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace

TestProxy::TestProxy(QObject* parent) : QObject(parent), server_(this) {
    connect(&server_, &QTcpServer::newConnection, this, &TestProxy::Accept);
}

// Cuts this proxy's connections before abort(), so a signal abort() raises cannot call back into a
// half-destroyed proxy. The QPointer skips sockets already deleted.
TestProxy::~TestProxy() {
    for (const QPointer<QTcpSocket>& socket : std::as_const(sockets_)) {
        if (socket) {
            socket->disconnect(this);
            socket->abort();
        }
    }
}

bool TestProxy::Listen() {
    return server_.listen(QHostAddress::LocalHost);
}

QString TestProxy::Url(const QString& credentials) const {
    // Not "%1127.0.0.1": arg() would read that as %11.
    return QStringLiteral("http://%1%2:%3")
        .arg(credentials.isEmpty() ? QString() : credentials + u'@', QStringLiteral("127.0.0.1"))
        .arg(Port());
}

// Drains every pending connection in one call. A client deletes itself once it disconnects, and
// its QPointer in sockets_ then reads null.
void TestProxy::Accept() {
    while (QTcpSocket* client = server_.nextPendingConnection()) {
        client->setParent(this);
        sockets_.append(client);
        connect(client, &QTcpSocket::readyRead, this, [this, client] { Read(client); });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }
}

// Once the header is complete the "forwarding" flag stops this handler from reading, so later
// bytes stay in the socket until Forward's connected handler passes them on.
void TestProxy::Read(QTcpSocket* client) {
    if (client->property("forwarding").toBool())
        return;
    QByteArray received = client->property("received").toByteArray() + client->readAll();
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0) {
        client->setProperty("received", received);
        return;
    }
    // Set before any answer, so a 407 or a forward happens at most once per client.
    client->setProperty("forwarding", true);
    const QByteArray header = received.left(end + 4);
    requests_.append(header);
    if (!required_.isEmpty() && HeaderValue(header, "Proxy-Authorization") != required_) {
        client->write("HTTP/1.0 407 Proxy Authentication Required\r\n"
                      "Proxy-Authenticate: Basic realm=\"test\"\r\nContent-Length: 0\r\n\r\n");
        client->disconnectFromHost();
        return;
    }
    // "CONNECT host:443 HTTP/1.1" splits into method, target and version. A missing part reads as
    // empty.
    const QList<QByteArray> requestLine = header.left(header.indexOf("\r\n")).split(' ');
    const QByteArray method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    if (method == "CONNECT") {
        // The port is the text after the last colon; the host is ignored, since Forward always
        // dials 127.0.0.1.
        Forward(client, {}, target.mid(target.lastIndexOf(':') + 1).toUShort(), true);
        return;
    }
    const QUrl url(QString::fromLatin1(target));
    QByteArray origin = method + ' ' + url.path(QUrl::FullyEncoded).toLatin1();
    if (url.hasQuery())
        origin += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    // As real proxies do: what was meant for the proxy goes no further.
    for (const QByteArray& line : header.mid(header.indexOf(" HTTP/")).split('\n')) {
        if (!line.toLower().startsWith("proxy-"))
            origin += line + '\n';
    }
    origin.chop(1);
    // With no port in the URL, port 80 is used.
    Forward(client, origin, static_cast<quint16>(url.port(80)), false);
}

// The upstream socket is the client's child, so it goes when the client is deleted. Nothing is
// sent before connected: a tunnel then answers 200 to the client, while a plain request sends the
// rewritten header upstream. Only then is the client piped, and bytes that waited in its buffer
// are flushed at once.
void TestProxy::Forward(QTcpSocket* client, const QByteArray& header, quint16 port, bool tunnel) {
    auto* upstream = new QTcpSocket(client);
    sockets_.append(upstream);
    connect(upstream, &QTcpSocket::connected, this, [client, upstream, header, tunnel] {
        if (tunnel)
            client->write("HTTP/1.0 200 Connection established\r\n\r\n");
        else
            upstream->write(header);
        QObject::connect(client, &QTcpSocket::readyRead, upstream,
                         [client, upstream] { upstream->write(client->readAll()); });
        if (client->bytesAvailable() > 0)
            upstream->write(client->readAll());
    });
    connect(upstream, &QTcpSocket::readyRead, client,
            [client, upstream] { client->write(upstream->readAll()); });
    connect(upstream, &QTcpSocket::disconnected, client,
            [client] { client->disconnectFromHost(); });
    // Also ends the client when the dial itself fails, as long as the client is still connected.
    connect(upstream, &QTcpSocket::errorOccurred, client, [client](QAbstractSocket::SocketError) {
        if (client->state() == QAbstractSocket::ConnectedState)
            client->disconnectFromHost();
    });
    connect(client, &QTcpSocket::disconnected, upstream,
            [upstream] { upstream->disconnectFromHost(); });
    upstream->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
}

} // namespace kevrola::test
