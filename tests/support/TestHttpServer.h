#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

namespace kevrola::test {

// What the server does on one connection once it has read the whole request (up to the blank
// line).
struct Step {
    enum Kind {
        Respond,              // send the bytes, then close normally
        CloseAfter = Respond, // another name for it
        Trickle,              // send the bytes one at a time, a millisecond apart, then close
        ResetAfter,           // send the bytes, then reset the connection (RST)
        Stall, // send the bytes (often none), then keep the connection open until the client or
               // the server goes
    };
    Kind kind = Respond;
    QByteArray bytes;

    static Step respond(QByteArray bytes) { return {Respond, std::move(bytes)}; }
    static Step trickle(QByteArray bytes) { return {Trickle, std::move(bytes)}; }
    static Step resetAfter(QByteArray bytes) { return {ResetAfter, std::move(bytes)}; }
    static Step stall(QByteArray bytes = {}) { return {Stall, std::move(bytes)}; }
};

// A scripted HTTP server on 127.0.0.1 for tests. Each request takes the next scripted step; when
// the script is empty the responder decides (by default a 404 saying nothing was scripted).
class TestHttpServer : public QObject {
    Q_OBJECT

public:
    using Responder = std::function<Step(const QByteArray& request)>;

    explicit TestHttpServer(QObject* parent = nullptr);
    ~TestHttpServer() override;

    // Port 0 picks a free one. Listening again after close() on port() brings the server back.
    bool listen(quint16 port = 0);
    // Stops listening (new connections are refused) and closes the open connections at once,
    // whatever they were doing, like a server that has gone away.
    void close();
    bool isListening() const { return m_server.isListening(); }
    // The port last listened on, kept after close().
    quint16 port() const { return m_port; }
    // "127.0.0.1:<port><path>", as the client takes it.
    QString address(const QString& path = QStringLiteral("/status.txt")) const;

    void enqueue(Step step) { m_script.append(std::move(step)); }
    void setDefaultStep(Step step);
    void setResponder(Responder responder) { m_responder = std::move(responder); }
    // Serves body for every GET and an empty 200 (with the body's Content-Length) for HEAD.
    void setStatusBody(QByteArray body);

    // Every complete request received, in order, byte for byte.
    QList<QByteArray> requests() const { return m_requests; }
    // Long runs turn this off so the server's own memory stays flat.
    void setRecordRequests(bool record) { m_recordRequests = record; }
    int connectionCount() const { return m_connectionCount; }

    // "HTTP/1.0 <status> <reason>", a Content-Length line unless told not to, the extra header
    // lines (given without line ends), a blank line and the body.
    static QByteArray httpAnswer(int status, QByteArray body, QList<QByteArray> extraHeaders = {},
                                 bool withContentLength = true);

signals:
    void requestReceived(const QByteArray& request);

private:
    struct Connection {
        QByteArray received;
        bool answered = false;
    };

    void acceptConnections();
    void readRequest(QTcpSocket* socket, Connection& connection);
    void perform(QTcpSocket* socket, const Step& step);

    QTcpServer m_server;
    quint16 m_port = 0;
    QList<Step> m_script;
    Responder m_responder;
    QList<QByteArray> m_requests;
    bool m_recordRequests = true;
    int m_connectionCount = 0;
    QList<QPointer<QTcpSocket>> m_connections;
};

} // namespace kevrola::test

Q_DECLARE_METATYPE(kevrola::test::Step)
