#include "demo/StatusHttpServer.h"

#include "demo/HttpConnection.h"

#include <QHostAddress>
#include <QList>
#include <QTcpSocket>

namespace kevrola::demo {

namespace {

QByteArray Response(const QByteArray& status, const QByteArray& body, bool withBody,
                    const QByteArray& extraHeaders = {}) {
    QByteArray out = "HTTP/1.0 " + status + "\r\n";
    out += "Server: kevrola-demo-server\r\n";
    out += "Content-Type: text/plain\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += extraHeaders;
    out += "Connection: close\r\n\r\n";
    if (withBody) {
        out += body;
    }
    return out;
}

// The path of a request target: an absolute URI loses its scheme and authority, and any query
// or fragment is ignored.
QByteArray TargetPath(QByteArray target) {
    const qsizetype scheme = target.indexOf("://");
    if (scheme > 0 && !target.startsWith('/')) {
        const qsizetype slash = target.indexOf('/', scheme + 3);
        target = slash < 0 ? QByteArray("/") : target.mid(slash);
    }
    const qsizetype end = target.indexOf('?');
    if (end >= 0) {
        target.truncate(end);
    }
    const qsizetype fragment = target.indexOf('#');
    if (fragment >= 0) {
        target.truncate(fragment);
    }
    return target;
}

} // namespace

StatusHttpServer::StatusHttpServer(ContentProvider provider, QObject* parent)
    : QObject(parent), provider_(std::move(provider)) {
    connect(&server_, &QTcpServer::newConnection, this, &StatusHttpServer::AcceptConnections);
}

bool StatusHttpServer::Listen(quint16 port) {
    return server_.listen(QHostAddress(QHostAddress::LocalHost), port);
}

void StatusHttpServer::AcceptConnections() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        new HttpConnection(
            socket, [this](const QByteArray& head) { return Answer(head); }, this);
    }
}

QByteArray StatusHttpServer::Answer(const QByteArray& head) const {
    const qsizetype lineEnd = head.indexOf('\n');
    QByteArray requestLine = lineEnd < 0 ? head : head.left(lineEnd);
    if (requestLine.endsWith('\r')) {
        requestLine.chop(1);
    }
    const QList<QByteArray> parts = requestLine.simplified().split(' ');
    const bool wellFormed = (parts.size() == 2 || parts.size() == 3) && !parts[0].isEmpty() &&
                            !parts[1].isEmpty() &&
                            (parts.size() == 2 || parts[2].startsWith("HTTP/"));
    if (!wellFormed) {
        return Response("400 Bad Request", "Bad request\r\n", true);
    }

    const QByteArray& method = parts[0];
    const bool isHead = method == "HEAD";
    if (method != "GET" && !isHead) {
        return Response("405 Method Not Allowed", "Only GET and HEAD are supported\r\n", true,
                        "Allow: GET, HEAD\r\n");
    }
    if (TargetPath(parts[1]) != StatusPath) {
        return Response("404 Not Found", "Not found\r\n", !isHead);
    }
    const std::optional<QByteArray> content = provider_();
    if (!content) {
        return Response("404 Not Found", "No status file\r\n", !isHead);
    }
    return Response("200 OK", *content, !isHead);
}

} // namespace kevrola::demo
