#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <functional>
#include <optional>

namespace kevrola::demo {

inline constexpr const char* StatusPath = "/status/server.dat";

// Serves the status file over HTTP/1.0 on the loopback interface: GET and HEAD of StatusPath,
// 404 for any other path, 405 for any other method, one answer per connection.
class StatusHttpServer : public QObject {
    Q_OBJECT

public:
    // The bytes to serve right now, or nothing when there is no status file (404).
    using ContentProvider = std::function<std::optional<QByteArray>()>;

    explicit StatusHttpServer(ContentProvider provider, QObject* parent = nullptr);

    // Port 0 picks a free one; port() then tells which.
    bool listen(quint16 port);
    quint16 port() const { return server_.serverPort(); }
    QString errorString() const { return server_.errorString(); }

    // The complete answer to a request head; public so that the routing can be tried without a
    // socket.
    QByteArray answer(const QByteArray& head) const;

private:
    void acceptConnections();

    ContentProvider provider_;
    QTcpServer server_;
};

} // namespace kevrola::demo
