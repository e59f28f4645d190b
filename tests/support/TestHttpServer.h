#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <chrono>
#include <functional>
#include <optional>

namespace kevrola::test {

// What the server does on one connection once it has read the whole request (up to the blank
// line).
struct Step {
    enum class Kind {
        Respond,    // send the bytes, then close normally
        Trickle,    // send the bytes one at a time, a millisecond apart, then close
        ResetAfter, // send the bytes, then reset the connection (RST)
        Stall,   // send the bytes (often none), then keep the connection open until the client or
                 // the server goes
        Endless, // send the bytes, then roster lines without end, as fast as the client takes
                 // them, until the client or the server goes
        Later,   // wait for the pause, then send the bytes and close normally
    };
    Kind kind = Kind::Respond;
    QByteArray bytes;
    std::chrono::milliseconds pause{0};

    static Step Respond(QByteArray bytes) { return {Kind::Respond, std::move(bytes)}; }
    static Step Trickle(QByteArray bytes) { return {Kind::Trickle, std::move(bytes)}; }
    static Step ResetAfter(QByteArray bytes) { return {Kind::ResetAfter, std::move(bytes)}; }
    static Step Stall(QByteArray bytes = {}) { return {Kind::Stall, std::move(bytes)}; }
    static Step Endless(QByteArray bytes) { return {Kind::Endless, std::move(bytes)}; }
    static Step Later(std::chrono::milliseconds pause, QByteArray bytes) {
        return {Kind::Later, std::move(bytes), pause};
    }
};

// A scripted HTTP server on 127.0.0.1 for tests. Each request takes the next scripted step; when
// the script is empty the responder decides (by default a 404 saying nothing was scripted).
class TestHttpServer : public QObject {
    Q_OBJECT

public:
    using Responder = std::function<Step(const QByteArray& request)>;

    explicit TestHttpServer(QObject* parent = nullptr);
    ~TestHttpServer() override;

    // Port 0 picks a free one. Listening again after Close() on Port() brings the server back.
    // One address only, 127.0.0.1 unless told otherwise (::1, say, for a server of one family).
    bool Listen(quint16 port = 0,
                const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));
    // Stops listening (new connections are refused) and closes the open connections at once,
    // whatever they were doing, like a server that has gone away.
    void Close();
    bool IsListening() const { return server_.isListening(); }
    // The port last listened on, kept after Close().
    quint16 Port() const { return port_; }
    // "127.0.0.1:<port><path>" (or "[::1]:<port><path>"), as the client takes it; with TLS
    // "https://" before it, and host in place of the address when one is given.
    QString Address(const QString& path = QStringLiteral("/status.txt"),
                    const QString& host = QString()) const;

    // From now on every connection is TLS with this certificate (PEM, the chain to send) and
    // key; false when either cannot be read. A client that refuses the certificate sees no
    // request through. Under Wine, whose Schannel cannot serve, a front of the host's
    // (tls-front.py) does the TLS, started by Listen(): the requests, the answers and the
    // connections that made it through a handshake are the same as without it.
    bool UseTls(const QString& certificatePath, const QString& keyPath);
    bool UsesTls() const { return tls_.has_value(); }

    void Enqueue(Step step) { script_.append(std::move(step)); }
    void SetResponder(Responder responder) { responder_ = std::move(responder); }
    // Serves body for every GET and an empty 200 (with the body's Content-Length) for HEAD.
    void SetStatusBody(QByteArray body);

    // Every complete request received, in order, byte for byte.
    QList<QByteArray> Requests() const { return requests_; }
    // Long runs turn this off so the server's own memory stays flat.
    void SetRecordRequests(bool record) { recordRequests_ = record; }
    int ConnectionCount() const { return connectionCount_; }
    // Connections the server still has open: a client that gave up has closed its own.
    int OpenConnectionCount() const;

    // "HTTP/1.0 <status> <reason>", a Content-Length line unless told not to, the extra header
    // lines (given without line ends), a blank line and the body.
    static QByteArray HttpAnswer(int status, QByteArray body, QList<QByteArray> extraHeaders = {},
                                 bool withContentLength = true);

signals:
    void requestReceived(const QByteArray& request);

private:
    struct Connection {
        QByteArray received;
        bool answered = false;
    };

    void AcceptConnections();
    // Under Wine: the front on port (0: any), in front of this server's plain port.
    bool StartFront(quint16 port);
    void ReadRequest(QTcpSocket* socket, Connection& connection);
    void Perform(QTcpSocket* socket, const Step& step);

    class Listener : public QTcpServer {
    public:
        explicit Listener(TestHttpServer* owner) : QTcpServer(owner), owner_(owner) {}

    protected:
        void incomingConnection(qintptr descriptor) override;

    private:
        TestHttpServer* owner_;
    };

    Listener server_;
    std::optional<QSslConfiguration> tls_;
    QString certificatePath_;
    QString keyPath_;
    QTcpServer frontControl_;
    QPointer<QTcpSocket> frontLine_; // the front ends when it closes
    quint16 port_ = 0;
    QHostAddress address_{QHostAddress::LocalHost};
    QList<Step> script_;
    Responder responder_;
    QList<QByteArray> requests_;
    bool recordRequests_ = true;
    int connectionCount_ = 0;
    QList<QPointer<QTcpSocket>> connections_;
};

} // namespace kevrola::test

Q_DECLARE_METATYPE(kevrola::test::Step)
