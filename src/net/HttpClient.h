#pragma once

#include "net/AnswerReader.h"
#include "net/HttpAddress.h"
#include "net/HttpRequest.h"
#include "net/ResetProbe.h"

#include <QByteArrayView>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

namespace kevrola::net {

// The whole request, from name lookup to the server's close, must be done within this.
inline constexpr std::chrono::milliseconds kDefaultTimeout{30000};

// Looks up a host name and calls done once, on the client's thread, with the addresses or with
// an empty list and a message. done may be called at once or later, also after the client is
// gone (it then does nothing).
using ResolveDone = std::function<void(QList<QHostAddress> addresses, QString error)>;
using Resolver = std::function<void(const QString& host, ResolveDone done)>;

// An HTTP/1.0 client for one request at a time: a fresh TCP connection per request, the answer
// ends when the server closes it.
//
// Every accepted request ends with exactly one finished(), always delivered from the event loop,
// never from inside head() or get(). The client stays busy until then. Status codes are no
// failure: a 404 completes normally, with its body stored. Redirects are not followed.
//
// Deleting the client cancels the request in flight: the connection is dropped, the body file
// closed (keeping what arrived) and no signal or callback follows.
class HttpClient : public QObject {
    Q_OBJECT

public:
    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    // For the requests started afterwards.
    void setTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds timeout() const { return m_timeout; }
    // An empty resolver restores the system one (QHostInfo). IP literals are never looked up.
    void setResolver(Resolver resolver);

    bool isBusy() const { return m_phase != Phase::Idle; }

    // Both return false, and emit nothing, when a request is still in flight. Otherwise the
    // request is under way, even with an unusable address: that is reported by finished().
    bool head(const QString& address);
    // The body goes to bodyFilePath, created anew once the answer header is complete and written
    // chunk by chunk as it arrives. A failure before that leaves the file as it was; a failure
    // in the body leaves what had arrived.
    bool get(const QString& address, const QString& bodyFilePath);

    // Of the last request's answer; 0 and nullopt when it had no complete header.
    int lastStatusCode() const { return m_lastStatusCode; }
    std::optional<QByteArray> lastHeaderValue(QByteArrayView name) const;

signals:
    void finished(bool ok, const QString& error);

private:
    enum class Phase {
        Idle,
        Starting,
        Resolving,
        Connecting,
        AwaitingHeader,
        ReceivingBody,
        Ending
    };

    bool start(Method method, const QString& address, const QString& bodyFilePath);
    void resolve();
    void resolved(const QList<QHostAddress>& addresses, const QString& error);
    void connectToNextAddress();
    void onConnected();
    void onReadyRead();
    void onErrorOccurred(QAbstractSocket::SocketError error);
    void onPeerClosed();
    void onTimeout();
    void readAvailable();
    void consume(QByteArrayView chunk);
    bool openBodyFile();
    bool writeBody(QByteArrayView bytes);
    bool receiving() const;
    QString resetMessage() const;
    void end(bool ok, const QString& error);

    std::chrono::milliseconds m_timeout = kDefaultTimeout;
    Resolver m_resolver;

    Phase m_phase = Phase::Idle;
    quint64 m_requestId = 0; // tells callbacks of an earlier request from the current one
    Method m_method = Method::Get;
    HttpAddress m_address;
    QString m_bodyFilePath;
    AnswerReader m_reader;
    int m_lastStatusCode = 0;

    QList<QHostAddress> m_addresses;
    qsizetype m_nextAddress = 0;
    QString m_connectError;
    int m_lookupId = -1;

    QTcpSocket m_socket;
    ResetProbe m_resetProbe;
    QFile m_bodyFile;
    QTimer m_timer;
};

} // namespace kevrola::net
