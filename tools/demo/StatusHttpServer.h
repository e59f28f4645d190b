#pragma once

#include "core/DataFiles.h"

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <functional>
#include <optional>

namespace kevrola::demo {

// Serves the status file over HTTP/1.0 on the loopback interface: GET and HEAD of StatusPath,
// 404 for any other path, 405 for any other method, one answer per connection.
class StatusHttpServer : public QObject {
    Q_OBJECT

public:
    // The bytes to serve right now, or nothing when there is no status file (404).
    using ContentProvider = std::function<std::optional<QByteArray>()>;

    explicit StatusHttpServer(ContentProvider provider, QObject* parent = nullptr);

    // Port 0 picks a free one; Port() then tells which.
    bool Listen(quint16 port);
    quint16 Port() const { return server_.serverPort(); }
    QString ErrorString() const { return server_.errorString(); }

    // The complete answer to a request head; public so that the routing can be tried without a
    // socket.
    QByteArray Answer(const QByteArray& head) const;

private:
    void AcceptConnections();

    ContentProvider provider_;
    QTcpServer server_;
};

} // namespace kevrola::demo
