#pragma once

#include "net/AnswerReader.h"
#include "net/BodySink.h"
#include "net/FileBodySink.h"
#include "net/HttpAddress.h"
#include "net/HttpRequest.h"
#include "net/ProxyChoice.h"
#include "net/ResetProbe.h"

#include <QByteArrayView>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

namespace kevrola::net {

// The whole request, from name lookup to the server's close and with every redirect it follows,
// must be done within this.
inline constexpr std::chrono::milliseconds DefaultTimeout{30000};

// Looks up a host name and calls done once, on the client's thread, with the addresses or with
// an empty list and a message. done may be called at once or later, also after the client is
// gone (it then does nothing).
using ResolveDone = std::function<void(QList<QHostAddress> addresses, QString error)>;
using Resolver = std::function<void(const QString& host, ResolveDone done)>;

// An HTTP/1.0 client for one request at a time: a fresh TCP connection per request, the answer
// ends when the server closes it. An https:// address puts TLS under the same exchange; the
// server's certificate is always verified, its host name included, and a refused certificate
// fails the request like a refused connection.
//
// Every accepted request ends with exactly one finished(), always delivered from the event loop,
// never from inside Head() or Get(). The client stays busy until then. Status codes are no
// failure: a 404 completes normally, with its body stored.
//
// Redirects (301, 302, 303, 307, 308) are followed up to MaxRedirects times, each over a new
// connection and all within the one time-out of the request; the body of a redirect is never
// stored. Leaving
// HTTPS for plain HTTP, a loop, one redirect too many or one without a usable Location fail the
// request. A chain of permanent redirects that ends in an answer is remembered for the client's
// life: later requests for the same address go straight to where it led.
//
// Every change of host or port on the way is told once (notice()). A redirect from a server on
// the Internet to a loopback or private address (IsLocalAddress(), also a name that resolves to
// one) fails the request: a status server must not aim the monitor at the user's own machine or
// network. Through a proxy, which resolves the names itself, only what the names say is known.
//
// A proxy (ProxySetting) takes plain HTTP as absolute-URI requests and HTTPS through CONNECT;
// its 407 fails the request. Its credentials go only into Proxy-Authorization, never into a
// message.
//
// Deleting the client cancels the request in flight: the connection is dropped, the body's sink
// closed (keeping what arrived) and no signal or callback follows.
//
// A body that would pass the size limit, or that its sink cannot take, fails the request and
// is discarded: a status file cut off by either would read as a roster that lost people.
class HttpClient : public QObject {
    Q_OBJECT

public:
    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    // For the requests started afterwards.
    void SetTimeout(std::chrono::milliseconds timeout);
    // For the requests started afterwards: a GET whose body is larger fails, without storing
    // anything, once its Content-Length or its first byte past the limit shows it. 0: no limit.
    void SetMaxBodyBytes(qint64 bytes);
    // An empty resolver restores the system one (QHostInfo). IP literals are never looked up.
    void SetResolver(Resolver resolver);
    // Trusted besides the system's certificates, for the requests started afterwards.
    void SetCaCertificates(const QList<QSslCertificate>& certificates);
    void SetProxy(const ProxySetting& setting);
    // Where the automatic proxy setting reads its variables; empty: the process's environment.
    void SetEnvironment(Environment environment);
    // Which addresses count as the user's own for redirects; empty: IsLocalAddress(). Tests,
    // which have only loopback to reach, tell which loopback stands for the Internet.
    void SetAddressScope(std::function<bool(const QHostAddress&)> isLocal);

    bool IsBusy() const { return phase_ != Phase::Idle; }

    // Both return false, and emit nothing, when a request is still in flight. Otherwise the
    // request is under way, even with an unusable address: that is reported by finished().
    bool Head(const QString& address);
    // The body goes to bodyFilePath, created anew once the answer header is complete and written
    // chunk by chunk as it arrives. A failure before that leaves the file as it was; a failure
    // in the body leaves what had arrived, except past the size limit or on a failed write,
    // which remove the file.
    bool Get(const QString& address, const QString& bodyFilePath);
    // The same with the body handed to `sink`, which must outlive the request: opened once the
    // answer header is complete, each chunk written as it arrives, closed when the request
    // ends, discarded past the size limit or when a write fails.
    bool Get(const QString& address, BodySink& sink);

    // Of the last request's answer; 0 and nullopt when it had no complete header.
    int LastStatusCode() const { return lastStatusCode_; }
    std::optional<QByteArray> LastHeaderValue(QByteArrayView name) const;

signals:
    void finished(bool ok, const QString& error);
    // Something the user should hear once but that fails nothing: a redirect to another host or
    // port, or a server that moved for good. Each text comes at most once in the client's life.
    void notice(const QString& message);

private:
    enum class Phase {
        Idle,
        Starting,
        Resolving,
        Connecting,
        Tunnelling,  // waiting for the proxy's answer to CONNECT
        Handshaking, // TLS
        AwaitingHeader,
        ReceivingBody,
        Ending
    };

    bool Start(Method method, const QString& address, BodySink* sink);
    // One connection: to address_, directly or through the proxy that it takes.
    void BeginHop();
    void Resolve();
    void Resolved(const QList<QHostAddress>& addresses, const QString& error);
    void ConnectToNextAddress();
    void OnConnected();
    void StartTls();
    void OnEncrypted();
    void ReadTunnelAnswer();
    void FollowRedirect();
    // Fails the request when this hop came by a redirect from outside and leads home.
    bool RefusedAsLocal(const QString& where);
    bool IsLocal(const QHostAddress& address) const;
    void Notice(const QString& message);
    // The host and port connected to, for messages: the server's, or the proxy's.
    QString Peer() const;
    QString ProxyRefusedMessage(int status) const;
    QString HandshakeMessage() const;
    void OnReadyRead();
    void OnErrorOccurred(QAbstractSocket::SocketError error);
    void OnPeerClosed();
    void OnTimeout();
    void ReadAvailable();
    void Consume(QByteArrayView chunk);
    bool OpenBodyFile();
    bool WriteBody(QByteArrayView bytes);
    bool WithinBodyLimit();
    // Discards what the sink took; "was removed" or "could not be removed", for messages.
    QString DiscardBodyFile();
    bool Receiving() const;
    QString ResetMessage() const;
    void End(bool ok, const QString& error);

    std::chrono::milliseconds timeout_ = DefaultTimeout;
    qint64 maxBodyBytes_ = 0;
    Resolver resolver_;
    QSslConfiguration tlsConfiguration_;
    ProxySetting proxySetting_;
    Environment environment_;
    std::function<bool(const QHostAddress&)> isLocal_;

    Phase phase_ = Phase::Idle;
    quint64 requestId_ = 0; // tells callbacks of an earlier request from the current one
    Method method_ = Method::Get;
    HttpAddress requested_; // as the caller gave it
    HttpAddress address_;   // of this hop
    int redirects_ = 0;
    HttpAddress redirectedFrom_;   // the hop whose redirect led to this one
    bool hopIsLocal_ = false;      // where this hop connected to
    bool cameFromOutside_ = false; // by a redirect from a hop that was not local
    QString change_;               // of host or port, told once this hop connects
    bool allPermanent_ = true;
    QStringList visited_;
    QHash<QString, HttpAddress> moved_; // requested_.Url() -> where its permanent redirects led
    QSet<QString> told_;
    std::optional<ProxyServer> proxy_;
    QByteArray tunnelAnswer_;
    QList<QSslError> tlsErrors_;
    // Where this GET's body goes; the file sink when a path was given.
    BodySink* sink_ = nullptr;
    bool sinkOpen_ = false;
    FileBodySink fileSink_;
    qint64 bodyLimit_ = 0; // maxBodyBytes_ as the request started
    AnswerReader reader_;
    int lastStatusCode_ = 0;

    QList<QHostAddress> addresses_;
    qsizetype nextAddress_ = 0;
    QString connectError_;
    int lookupId_ = -1;

    QSslSocket socket_;
    ResetProbe resetProbe_;
    QByteArray readBuffer_;
    QTimer timer_;
};

// "64 MiB (67108864 bytes)", or "1000 bytes" for a size of no whole MiB, in the user's language.
QString SizeText(qint64 bytes);

} // namespace kevrola::net
