#include "net/HttpClient.h"

#include "net/LocalAddress.h"
#include "net/Redirect.h"
#include "net/TlsFailure.h"

#include <QHostInfo>
#include <QNetworkProxy>
#include <QPointer>
#include <algorithm>
#include <utility>

namespace kevrola::net {

namespace {

// How much is taken from the socket at a time: bounds what is held in memory while streaming
// into the body file. Large enough that a 20 MB status file costs a few dozen reads and
// writes, not hundreds.
constexpr qint64 ReadChunkBytes = 256 * 1024;

} // namespace

HttpClient::HttpClient(QObject* parent) : QObject(parent), socket_(this), timer_(this) {
    timer_.setSingleShot(true);
    // Qt would otherwise take whatever the kernel holds into its own buffer; this way no more
    // than one chunk waits in memory between the socket and the body file.
    socket_.setReadBufferSize(ReadChunkBytes);
    // Which proxy a request takes is decided here, never by Qt's application-wide setting.
    socket_.setProxy(QNetworkProxy::NoProxy);
    tlsConfiguration_ = TlsConfiguration({});
    connect(&timer_, &QTimer::timeout, this, &HttpClient::OnTimeout);
    connect(&socket_, &QTcpSocket::connected, this, &HttpClient::OnConnected);
    connect(&socket_, &QSslSocket::encrypted, this, &HttpClient::OnEncrypted);
    connect(&socket_, &QSslSocket::sslErrors, this,
            [this](const QList<QSslError>& errors) { tlsErrors_ = errors; });
    connect(&socket_, &QTcpSocket::readyRead, this, &HttpClient::OnReadyRead);
    connect(&socket_, &QTcpSocket::errorOccurred, this, &HttpClient::OnErrorOccurred);
    connect(&socket_, &QTcpSocket::disconnected, this, [this] {
        if (Receiving())
            OnPeerClosed();
        else if (phase_ == Phase::Tunnelling || phase_ == Phase::Handshaking)
            End(false, HandshakeMessage());
    });
}

HttpClient::~HttpClient() {
    // The socket may still signal while it goes down; none of that may reach a half-destroyed
    // client.
    socket_.disconnect(this);
    timer_.stop();
    if (lookupId_ >= 0)
        QHostInfo::abortHostLookup(lookupId_);
    socket_.abort();
    if (sink_ && sinkOpen_)
        sink_->Close();
}

void HttpClient::SetTimeout(std::chrono::milliseconds timeout) {
    timeout_ = std::max(timeout, std::chrono::milliseconds::zero());
}

void HttpClient::SetMaxBodyBytes(qint64 bytes) {
    maxBodyBytes_ = std::max<qint64>(bytes, 0);
}

void HttpClient::SetResolver(Resolver resolver) {
    resolver_ = std::move(resolver);
}

void HttpClient::SetCaCertificates(const QList<QSslCertificate>& certificates) {
    tlsConfiguration_ = TlsConfiguration(certificates);
}

void HttpClient::SetProxy(const ProxySetting& setting) {
    proxySetting_ = setting;
}

void HttpClient::SetEnvironment(Environment environment) {
    environment_ = std::move(environment);
}

void HttpClient::SetAddressScope(std::function<bool(const QHostAddress&)> isLocal) {
    isLocal_ = std::move(isLocal);
}

bool HttpClient::IsLocal(const QHostAddress& address) const {
    return isLocal_ ? isLocal_(address) : IsLocalAddress(address);
}

bool HttpClient::Head(const QString& address) {
    return Start(Method::Head, address, nullptr);
}

bool HttpClient::Get(const QString& address, const QString& bodyFilePath) {
    if (IsBusy())
        return false;
    fileSink_.SetPath(bodyFilePath);
    return Start(Method::Get, address, bodyFilePath.isEmpty() ? nullptr : &fileSink_);
}

bool HttpClient::Get(const QString& address, BodySink& sink) {
    return Start(Method::Get, address, &sink);
}

std::optional<QByteArray> HttpClient::LastHeaderValue(QByteArrayView name) const {
    if (lastStatusCode_ == 0)
        return std::nullopt;
    return reader_.HeaderValue(name);
}

bool HttpClient::Start(Method method, const QString& address, BodySink* sink) {
    if (IsBusy())
        return false;

    ++requestId_;
    phase_ = Phase::Starting;
    method_ = method;
    sink_ = sink;
    sinkOpen_ = false;
    bodyLimit_ = maxBodyBytes_;
    reader_ = AnswerReader();
    lastStatusCode_ = 0;

    QString error;
    const std::optional<HttpAddress> parsed = HttpAddress::Parse(address, &error);
    if (!parsed) {
        End(false, error);
        return true;
    }
    if (method == Method::Get && !sink) {
        End(false, tr("no body file given for GET %1").arg(address));
        return true;
    }
    requested_ = *parsed;
    address_ = moved_.value(requested_.Url(), requested_);
    redirects_ = 0;
    cameFromOutside_ = false;
    change_.clear();
    allPermanent_ = true;
    visited_ = {address_.Url()};
    // One deadline for the request and every redirect it follows: a chain of slow hops must not
    // hold a poll for the time-out times the hops.
    timer_.start(timeout_);
    BeginHop();
    return true;
}

void HttpClient::BeginHop() {
    // Callbacks still queued for an earlier hop must not act on this one.
    ++requestId_;
    phase_ = Phase::Starting;
    reader_ = AnswerReader(method_ == Method::Head ? AnswerReader::BodyHandling::Ignore
                                                   : AnswerReader::BodyHandling::Keep);
    lastStatusCode_ = 0;
    connectError_.clear();
    tunnelAnswer_.clear();
    tlsErrors_.clear();
    const ProxyChoice choice =
        ChooseProxy(proxySetting_, address_, environment_ ? environment_ : ProcessEnvironment());
    if (!choice.error.isEmpty()) {
        End(false, choice.error);
        return;
    }
    proxy_ = choice.proxy;
    // The proxy resolves the name: what it says is all that is known here.
    if (proxy_ && IsLocalName(address_.host) && RefusedAsLocal(address_.host))
        return;
    // Even the first step waits for the event loop: a connection can fail at once, and the
    // caller must not hear about it from inside this call.
    QMetaObject::invokeMethod(
        this,
        [this, id = requestId_] {
            if (id == requestId_ && phase_ == Phase::Starting)
                Resolve();
        },
        Qt::QueuedConnection);
}

void HttpClient::Resolve() {
    const QString host = proxy_ ? proxy_->host : address_.host;
    QHostAddress literal;
    if (literal.setAddress(host)) {
        Resolved({literal}, QString());
        return;
    }

    phase_ = Phase::Resolving;
    ResolveDone done = [self = QPointer<HttpClient>(this),
                        id = requestId_](QList<QHostAddress> addresses, QString error) {
        if (self && self->requestId_ == id && self->phase_ == Phase::Resolving)
            self->Resolved(addresses, error);
    };
    if (resolver_) {
        resolver_(host, std::move(done));
        return;
    }
    lookupId_ =
        QHostInfo::lookupHost(host, this, [this, done = std::move(done)](const QHostInfo& info) {
            lookupId_ = -1;
            done(info.addresses(),
                 info.error() == QHostInfo::NoError ? QString() : info.errorString());
        });
}

void HttpClient::Resolved(const QList<QHostAddress>& addresses, const QString& error) {
    if (addresses.isEmpty()) {
        End(false, tr("cannot resolve host \"%1\": %2")
                       .arg(proxy_ ? proxy_->host : address_.host,
                            error.isEmpty() ? tr("no address found") : error));
        return;
    }
    if (!proxy_) {
        // Any of them: the connection may fall back to the next.
        for (const QHostAddress& address : addresses) {
            if (IsLocal(address) && RefusedAsLocal(address.toString()))
                return;
        }
    }
    addresses_ = addresses;
    nextAddress_ = 0;
    ConnectToNextAddress();
}

void HttpClient::ConnectToNextAddress() {
    if (nextAddress_ >= addresses_.size()) {
        End(false, connectError_);
        return;
    }
    phase_ = Phase::Connecting;
    socket_.abort();
    if (address_.tls)
        socket_.setSslConfiguration(tlsConfiguration_);
    socket_.connectToHost(addresses_.at(nextAddress_++), proxy_ ? proxy_->port : address_.port);
}

void HttpClient::OnConnected() {
    if (phase_ != Phase::Connecting)
        return;
    resetProbe_.Watch(socket_.socketDescriptor());
    // Through a proxy only the name tells, and a name that is not known to be local counts as
    // the Internet.
    hopIsLocal_ = proxy_ ? IsLocalName(address_.host) : IsLocal(socket_.peerAddress());
    // Told once the hop is under way: a redirect that is refused says so in its failure.
    if (!change_.isEmpty())
        Notice(std::exchange(change_, QString()));
    if (proxy_ && address_.tls) {
        phase_ = Phase::Tunnelling;
        socket_.write(BuildConnectRequest(address_, proxy_->Authorization()));
        return;
    }
    if (address_.tls) {
        StartTls();
        return;
    }
    phase_ = Phase::AwaitingHeader;
    socket_.write(proxy_ ? BuildProxyRequest(method_, address_, proxy_->Authorization())
                         : BuildRequest(method_, address_));
}

void HttpClient::StartTls() {
    phase_ = Phase::Handshaking;
    // Connected by address, verified by name: the name is also what SNI sends. Set only now,
    // as connecting clears it.
    socket_.setPeerVerifyName(address_.host);
    socket_.startClientEncryption();
}

void HttpClient::OnEncrypted() {
    if (phase_ != Phase::Handshaking)
        return;
    // The library also takes a name from the common name, and an address from a DNS entry.
    const QString refusal = CertificateNameRefusal(socket_.peerCertificate(), address_.host);
    if (!refusal.isEmpty()) {
        End(false, refusal);
        return;
    }
    phase_ = Phase::AwaitingHeader;
    socket_.write(BuildRequest(method_, address_));
}

void HttpClient::ReadTunnelAnswer() {
    // Byte by byte: what follows the proxy's header belongs to TLS and must stay in the socket.
    char c = 0;
    while (phase_ == Phase::Tunnelling && socket_.getChar(&c)) {
        tunnelAnswer_ += c;
        const bool complete = tunnelAnswer_.endsWith("\r\n\r\n") || tunnelAnswer_.endsWith("\n\n");
        if (!complete && tunnelAnswer_.size() < MaxHeaderBytes)
            continue;
        AnswerReader answer(AnswerReader::BodyHandling::Ignore);
        if (answer.Feed(tunnelAnswer_).failed ||
            answer.CurrentState() != AnswerReader::State::Body) {
            End(false,
                tr("the proxy %1 answered CONNECT with no usable answer: %2")
                    .arg(proxy_->Endpoint(),
                         answer.Error().isEmpty() ? tr("header too large") : answer.Error()));
            return;
        }
        const int status = answer.StatusCode();
        if (status < 200 || status > 299) {
            End(false, ProxyRefusedMessage(status));
            return;
        }
        StartTls();
    }
}

QString HttpClient::ProxyRefusedMessage(int status) const {
    if (status == 407)
        return proxy_->user.isEmpty()
                   ? tr("the proxy %1 asks for authentication (407); give the user and password "
                        "in the proxy's URL")
                         .arg(proxy_->Endpoint())
                   : tr("the proxy %1 refused the credentials given (407)").arg(proxy_->Endpoint());
    return tr("the proxy %1 refused the tunnel to %2 with status %3")
        .arg(proxy_->Endpoint(), address_.Endpoint())
        .arg(status);
}

QString HttpClient::HandshakeMessage() const {
    if (phase_ == Phase::Tunnelling)
        return tr("the proxy %1 closed the connection before it opened the tunnel to %2")
            .arg(proxy_->Endpoint(), address_.Endpoint());
    if (!tlsErrors_.isEmpty())
        return DescribeTlsErrors(tlsErrors_, address_.host);
    return tr("TLS handshake with %1 failed: %2").arg(address_.Endpoint(), socket_.errorString());
}

QString HttpClient::Peer() const {
    return proxy_ ? tr("the proxy %1").arg(proxy_->Endpoint()) : address_.Endpoint();
}

void HttpClient::FollowRedirect() {
    const int status = lastStatusCode_;
    const HttpAddress from = address_;
    const std::optional<QByteArray> location = reader_.HeaderValue("Location");
    if (!location) {
        End(false, tr("%1 answered with redirect %2 but no Location to follow")
                       .arg(from.Url())
                       .arg(status));
        return;
    }
    QString why;
    const std::optional<HttpAddress> next = ResolveLocation(from, *location, &why);
    if (!next) {
        End(false, tr("%1 answered with redirect %2 to an unusable Location: %3")
                       .arg(from.Url())
                       .arg(status)
                       .arg(why));
        return;
    }
    if (from.tls && !next->tls) {
        End(false, tr("refused the redirect from %1 to %2: it leaves HTTPS for plain HTTP")
                       .arg(from.Url(), next->Url()));
        return;
    }
    if (visited_.contains(next->Url())) {
        End(false, tr("redirect loop: %1 leads back to %2").arg(from.Url(), next->Url()));
        return;
    }
    if (redirects_ >= MaxRedirects) {
        End(false, tr("more than %1 redirects starting at %2; the last led to %3")
                       .arg(MaxRedirects)
                       .arg(requested_.Url(), next->Url()));
        return;
    }
    ++redirects_;
    allPermanent_ = allPermanent_ && IsPermanentRedirect(status);
    visited_ << next->Url();
    redirectedFrom_ = from;
    cameFromOutside_ = !hopIsLocal_;
    change_ = RedirectChange(from, *next);
    address_ = *next;
    // Out of the receiving phases first: the abort reports a close, which must not end the
    // request as if this answer were the last.
    phase_ = Phase::Starting;
    resetProbe_.Release();
    socket_.abort();
    BeginHop();
}

bool HttpClient::RefusedAsLocal(const QString& where) {
    if (!cameFromOutside_)
        return false;
    End(false, tr("refused the redirect from %1 to %2: it leads from a public address to %3, a "
                  "loopback or private one, which a server on the Internet must not aim the "
                  "monitor at")
                   .arg(redirectedFrom_.Url(), address_.Url(), where));
    return true;
}

void HttpClient::Notice(const QString& message) {
    if (told_.contains(message))
        return;
    told_.insert(message);
    QMetaObject::invokeMethod(
        this, [this, message] { emit notice(message); }, Qt::QueuedConnection);
}

void HttpClient::OnReadyRead() {
    if (phase_ == Phase::Tunnelling)
        ReadTunnelAnswer();
    else if (Receiving())
        ReadAvailable();
}

void HttpClient::OnErrorOccurred(QAbstractSocket::SocketError error) {
    if (phase_ == Phase::Connecting) {
        connectError_ = error == QAbstractSocket::ConnectionRefusedError
                            ? tr("connection refused by %1").arg(Peer())
                            : tr("cannot connect to %1: %2").arg(Peer(), socket_.errorString());
        // The socket may report this from inside connectToHost(); try the next address
        // once it is out of there.
        QMetaObject::invokeMethod(
            this,
            [this, id = requestId_] {
                if (id == requestId_ && phase_ == Phase::Connecting)
                    ConnectToNextAddress();
            },
            Qt::QueuedConnection);
        return;
    }
    if (phase_ == Phase::Tunnelling || phase_ == Phase::Handshaking) {
        End(false, HandshakeMessage());
        return;
    }
    if (!Receiving())
        return;
    // A reset shows up as a remote close too; OnPeerClosed() tells them apart.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        OnPeerClosed();
        return;
    }
    End(false, tr("connection to %1 broken: %2").arg(address_.Endpoint(), socket_.errorString()));
}

void HttpClient::OnPeerClosed() {
    ReadAvailable();
    if (!Receiving())
        return;
    const bool reset = resetProbe_.WasReset();
    const AnswerReader::State state = reader_.Finish();
    // A reset loses nothing when the answer is known to be whole: a HEAD header, or a body of
    // the announced length. Otherwise it may have cut anything short.
    const bool knownWhole = state == AnswerReader::State::Complete &&
                            (method_ == Method::Head || reader_.ContentLength().has_value());
    if (reset && !knownWhole)
        End(false, ResetMessage());
    else if (state != AnswerReader::State::Complete)
        End(false, tr("answer from %1: %2").arg(address_.Endpoint(), reader_.Error()));
    else
        End(true, QString());
}

void HttpClient::OnTimeout() {
    if (!IsBusy() || phase_ == Phase::Ending)
        return;
    QString during;
    switch (phase_) {
    case Phase::Starting:
    case Phase::Resolving:
        during = tr("while looking up the host");
        break;
    case Phase::Connecting:
        during = tr("while connecting");
        break;
    case Phase::Tunnelling:
        during = tr("while the proxy opened the tunnel");
        break;
    case Phase::Handshaking:
        during = tr("during the TLS handshake");
        break;
    case Phase::AwaitingHeader:
        during = tr("while waiting for the answer header");
        break;
    default:
        during = tr("while receiving the body (%1 bytes so far)").arg(reader_.BodyBytesReceived());
        break;
    }
    if (redirects_ > 0)
        End(false, tr("request to %1 timed out after %2 ms %3 (redirect %4 of the request for %5)")
                       .arg(address_.Endpoint())
                       .arg(timeout_.count())
                       .arg(during)
                       .arg(redirects_)
                       .arg(requested_.Url()));
    else
        End(false, tr("request to %1 timed out after %2 ms %3")
                       .arg(address_.Endpoint())
                       .arg(timeout_.count())
                       .arg(during));
}

void HttpClient::ReadAvailable() {
    // One buffer for the client's life: a read allocates nothing.
    if (readBuffer_.size() < ReadChunkBytes)
        readBuffer_.resize(ReadChunkBytes);
    while (Receiving() && socket_.bytesAvailable() > 0) {
        const qint64 got = socket_.read(readBuffer_.data(), ReadChunkBytes);
        if (got <= 0)
            break;
        Consume(QByteArrayView(readBuffer_.constData(), got));
    }
}

void HttpClient::Consume(QByteArrayView chunk) {
    const AnswerReader::Result result = reader_.Feed(chunk);
    if (result.failed) {
        End(false, tr("answer from %1: %2").arg(address_.Endpoint(), reader_.Error()));
        return;
    }
    if (result.headerCompleted) {
        lastStatusCode_ = reader_.StatusCode();
        if (proxy_ && !address_.tls && lastStatusCode_ == 407) {
            End(false, ProxyRefusedMessage(lastStatusCode_));
            return;
        }
        if (IsRedirectStatus(lastStatusCode_)) {
            FollowRedirect();
            return;
        }
        phase_ = Phase::ReceivingBody;
        if (method_ == Method::Get) {
            const std::optional<qint64> announced = reader_.ContentLength();
            if (bodyLimit_ > 0 && announced && *announced > bodyLimit_) {
                End(false, tr("the body of %1 is larger than the limit of %2: its "
                              "Content-Length is %3 bytes; nothing was stored")
                               .arg(address_.Url(), SizeText(bodyLimit_))
                               .arg(*announced));
                return;
            }
            if (!OpenBodyFile())
                return;
        }
    }
    if (!result.body.isEmpty() && WithinBodyLimit())
        WriteBody(result.body);
}

bool HttpClient::WithinBodyLimit() {
    // Checked before the chunk is written, so the file never holds more than the limit.
    if (bodyLimit_ <= 0 || reader_.BodyBytesKept() <= bodyLimit_)
        return true;
    const QString discarded = DiscardBodyFile();
    End(false, tr("the body of %1 grew past the limit of %2; the download was "
                  "stopped and the partial body file \"%3\" %4")
                   .arg(address_.Url(), SizeText(bodyLimit_), sink_->Name(), discarded));
    return false;
}

QString HttpClient::DiscardBodyFile() {
    sinkOpen_ = false;
    return sink_->Discard() ? tr("was removed") : tr("could not be removed");
}

bool HttpClient::OpenBodyFile() {
    QString reason;
    const std::optional<qint64> announced = reader_.ContentLength();
    if (!sink_->Open(announced ? *announced : -1, &reason)) {
        End(false, tr("cannot create body file \"%1\": %2").arg(sink_->Name(), reason));
        return false;
    }
    sinkOpen_ = true;
    return true;
}

bool HttpClient::WriteBody(QByteArrayView bytes) {
    QString why;
    if (sink_->Write(bytes, &why))
        return true;
    // What is there is no status file, and it takes the room the history log needs.
    const qint64 stored = sink_->Stored();
    const QString discarded = DiscardBodyFile();
    End(false, tr("cannot write body file \"%1\" after %2 bytes: %3; the "
                  "partial file %4")
                   .arg(sink_->Name())
                   .arg(stored)
                   .arg(why, discarded));
    return false;
}

bool HttpClient::Receiving() const {
    return phase_ == Phase::AwaitingHeader || phase_ == Phase::ReceivingBody;
}

QString HttpClient::ResetMessage() const {
    if (phase_ == Phase::AwaitingHeader)
        return tr("connection to %1 was reset before the answer header was complete")
            .arg(address_.Endpoint());
    const std::optional<qint64> announced = reader_.ContentLength();
    return tr("connection to %1 was reset during the body (received %2%3 bytes)")
        .arg(address_.Endpoint())
        .arg(reader_.BodyBytesReceived())
        .arg(announced ? tr(" of %1").arg(*announced) : QString());
}

void HttpClient::End(bool ok, const QString& error) {
    phase_ = Phase::Ending;
    if (ok && redirects_ > 0 && allPermanent_) {
        moved_.insert(requested_.Url(), address_);
        // The program asks for its status file under one path: only a move that keeps it can
        // be given as --server.
        if (address_.path == requested_.path) {
            HttpAddress server = address_;
            server.path = QStringLiteral("/");
            QString serverText = server.Url();
            serverText.chop(1);
            Notice(tr("the server moved to %1; use `--server %2`").arg(address_.Url(), serverText));
        } else {
            Notice(tr("the status file moved to %1").arg(address_.Url()));
        }
    }
    timer_.stop();
    if (lookupId_ >= 0) {
        QHostInfo::abortHostLookup(lookupId_);
        lookupId_ = -1;
    }
    resetProbe_.Release();
    socket_.abort();
    if (sinkOpen_) {
        sinkOpen_ = false;
        sink_->Close();
    }
    // Queued, so that the receiver may start the next request or delete this client from its
    // slot without running into the middle of a socket callback.
    QMetaObject::invokeMethod(
        this,
        [this, ok, error] {
            phase_ = Phase::Idle;
            emit finished(ok, error);
        },
        Qt::QueuedConnection);
}

QString SizeText(qint64 bytes) {
    constexpr qint64 MiB = 1024 * 1024;
    if (bytes % MiB == 0 && bytes > 0)
        return HttpClient::tr("%1 MiB (%2 bytes)").arg(bytes / MiB).arg(bytes);
    return HttpClient::tr("%1 bytes").arg(bytes);
}

} // namespace kevrola::net
