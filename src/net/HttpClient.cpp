#include "net/HttpClient.h"

#include <QHostInfo>
#include <QPointer>
#include <algorithm>

namespace kevrola::net {

namespace {

// How much is taken from the socket at a time: bounds what is held in memory while streaming
// into the body file.
constexpr qint64 kReadChunkBytes = 64 * 1024;

} // namespace

HttpClient::HttpClient(QObject* parent)
    : QObject(parent), m_socket(this), m_bodyFile(this), m_timer(this) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpClient::onTimeout);
    connect(&m_socket, &QTcpSocket::connected, this, &HttpClient::onConnected);
    connect(&m_socket, &QTcpSocket::readyRead, this, &HttpClient::onReadyRead);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &HttpClient::onErrorOccurred);
    connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
        if (receiving())
            onPeerClosed();
    });
}

HttpClient::~HttpClient() {
    // The socket may still signal while it goes down; none of that may reach a half-destroyed
    // client.
    m_socket.disconnect(this);
    m_timer.stop();
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
    m_socket.abort();
    m_bodyFile.close();
}

void HttpClient::setTimeout(std::chrono::milliseconds timeout) {
    m_timeout = std::max(timeout, std::chrono::milliseconds::zero());
}

void HttpClient::setResolver(Resolver resolver) {
    m_resolver = std::move(resolver);
}

bool HttpClient::head(const QString& address) {
    return start(Method::Head, address, QString());
}

bool HttpClient::get(const QString& address, const QString& bodyFilePath) {
    return start(Method::Get, address, bodyFilePath);
}

std::optional<QByteArray> HttpClient::lastHeaderValue(QByteArrayView name) const {
    if (m_lastStatusCode == 0)
        return std::nullopt;
    return m_reader.headerValue(name);
}

bool HttpClient::start(Method method, const QString& address, const QString& bodyFilePath) {
    if (isBusy())
        return false;

    ++m_requestId;
    m_phase = Phase::Starting;
    m_method = method;
    m_bodyFilePath = bodyFilePath;
    m_reader = AnswerReader(method == Method::Head ? AnswerReader::BodyHandling::Ignore
                                                   : AnswerReader::BodyHandling::Keep);
    m_lastStatusCode = 0;
    m_connectError.clear();

    QString error;
    const std::optional<HttpAddress> parsed = HttpAddress::parse(address, &error);
    if (!parsed) {
        end(false, error);
        return true;
    }
    if (method == Method::Get && bodyFilePath.isEmpty()) {
        end(false, QStringLiteral("no body file given for GET %1").arg(address));
        return true;
    }
    m_address = *parsed;
    m_timer.start(m_timeout);
    // Even the first step waits for the event loop: a connection can fail at once, and the
    // caller must not hear about it from inside this call.
    QMetaObject::invokeMethod(
        this,
        [this, id = m_requestId] {
            if (id == m_requestId && m_phase == Phase::Starting)
                resolve();
        },
        Qt::QueuedConnection);
    return true;
}

void HttpClient::resolve() {
    QHostAddress literal;
    if (literal.setAddress(m_address.host)) {
        resolved({literal}, QString());
        return;
    }

    m_phase = Phase::Resolving;
    ResolveDone done = [self = QPointer<HttpClient>(this),
                        id = m_requestId](QList<QHostAddress> addresses, QString error) {
        if (self && self->m_requestId == id && self->m_phase == Phase::Resolving)
            self->resolved(addresses, error);
    };
    if (m_resolver) {
        m_resolver(m_address.host, std::move(done));
        return;
    }
    m_lookupId = QHostInfo::lookupHost(
        m_address.host, this, [this, done = std::move(done)](const QHostInfo& info) {
            m_lookupId = -1;
            done(info.addresses(),
                 info.error() == QHostInfo::NoError ? QString() : info.errorString());
        });
}

void HttpClient::resolved(const QList<QHostAddress>& addresses, const QString& error) {
    if (addresses.isEmpty()) {
        end(false,
            QStringLiteral("cannot resolve host \"%1\": %2")
                .arg(m_address.host, error.isEmpty() ? QStringLiteral("no address found") : error));
        return;
    }
    m_addresses = addresses;
    m_nextAddress = 0;
    connectToNextAddress();
}

void HttpClient::connectToNextAddress() {
    if (m_nextAddress >= m_addresses.size()) {
        end(false, m_connectError);
        return;
    }
    m_phase = Phase::Connecting;
    m_socket.abort();
    m_socket.connectToHost(m_addresses.at(m_nextAddress++), m_address.port);
}

void HttpClient::onConnected() {
    if (m_phase != Phase::Connecting)
        return;
    m_phase = Phase::AwaitingHeader;
    m_resetProbe.watch(m_socket.socketDescriptor());
    m_socket.write(buildRequest(m_method, m_address));
}

void HttpClient::onReadyRead() {
    if (receiving())
        readAvailable();
}

void HttpClient::onErrorOccurred(QAbstractSocket::SocketError error) {
    if (m_phase == Phase::Connecting) {
        m_connectError = error == QAbstractSocket::ConnectionRefusedError
                             ? QStringLiteral("connection refused by %1").arg(m_address.endpoint())
                             : QStringLiteral("cannot connect to %1: %2")
                                   .arg(m_address.endpoint(), m_socket.errorString());
        // The socket may report this from inside connectToHost(); try the next address
        // once it is out of there.
        QMetaObject::invokeMethod(
            this,
            [this, id = m_requestId] {
                if (id == m_requestId && m_phase == Phase::Connecting)
                    connectToNextAddress();
            },
            Qt::QueuedConnection);
        return;
    }
    if (!receiving())
        return;
    // A reset shows up as a remote close too; onPeerClosed() tells them apart.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        onPeerClosed();
        return;
    }
    end(false, QStringLiteral("connection to %1 broken: %2")
                   .arg(m_address.endpoint(), m_socket.errorString()));
}

void HttpClient::onPeerClosed() {
    readAvailable();
    if (!receiving())
        return;
    const bool reset = m_resetProbe.wasReset();
    const AnswerReader::State state = m_reader.finish();
    // A reset loses nothing when the answer is known to be whole: a HEAD header, or a body of
    // the announced length. Otherwise it may have cut anything short.
    const bool knownWhole = state == AnswerReader::State::Complete &&
                            (m_method == Method::Head || m_reader.contentLength().has_value());
    if (reset && !knownWhole)
        end(false, resetMessage());
    else if (state != AnswerReader::State::Complete)
        end(false,
            QStringLiteral("answer from %1: %2").arg(m_address.endpoint(), m_reader.error()));
    else
        end(true, QString());
}

void HttpClient::onTimeout() {
    if (!isBusy() || m_phase == Phase::Ending)
        return;
    QString during;
    switch (m_phase) {
    case Phase::Starting:
    case Phase::Resolving:
        during = QStringLiteral("while looking up the host");
        break;
    case Phase::Connecting:
        during = QStringLiteral("while connecting");
        break;
    case Phase::AwaitingHeader:
        during = QStringLiteral("while waiting for the answer header");
        break;
    default:
        during = QStringLiteral("while receiving the body (%1 bytes so far)")
                     .arg(m_reader.bodyBytesReceived());
        break;
    }
    end(false, QStringLiteral("request to %1 timed out after %2 ms %3")
                   .arg(m_address.endpoint())
                   .arg(m_timeout.count())
                   .arg(during));
}

void HttpClient::readAvailable() {
    while (receiving() && m_socket.bytesAvailable() > 0) {
        const QByteArray chunk = m_socket.read(kReadChunkBytes);
        if (chunk.isEmpty())
            break;
        consume(chunk);
    }
}

void HttpClient::consume(QByteArrayView chunk) {
    const AnswerReader::Result result = m_reader.feed(chunk);
    if (result.failed) {
        end(false,
            QStringLiteral("answer from %1: %2").arg(m_address.endpoint(), m_reader.error()));
        return;
    }
    if (result.headerCompleted) {
        m_lastStatusCode = m_reader.statusCode();
        m_phase = Phase::ReceivingBody;
        if (m_method == Method::Get && !openBodyFile())
            return;
    }
    if (!result.body.isEmpty())
        writeBody(result.body);
}

bool HttpClient::openBodyFile() {
    m_bodyFile.setFileName(m_bodyFilePath);
    // Unbuffered: every chunk goes to the file as it arrives, and a failing write shows at once.
    if (!m_bodyFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        end(false, QStringLiteral("cannot create body file \"%1\": %2")
                       .arg(m_bodyFilePath, m_bodyFile.errorString()));
        return false;
    }
    return true;
}

bool HttpClient::writeBody(QByteArrayView bytes) {
    if (m_bodyFile.write(bytes.data(), bytes.size()) != bytes.size()) {
        end(false, QStringLiteral("cannot write body file \"%1\": %2")
                       .arg(m_bodyFilePath, m_bodyFile.errorString()));
        return false;
    }
    return true;
}

bool HttpClient::receiving() const {
    return m_phase == Phase::AwaitingHeader || m_phase == Phase::ReceivingBody;
}

QString HttpClient::resetMessage() const {
    if (m_phase == Phase::AwaitingHeader)
        return QStringLiteral("connection to %1 was reset before the answer header was complete")
            .arg(m_address.endpoint());
    const std::optional<qint64> announced = m_reader.contentLength();
    return QStringLiteral("connection to %1 was reset during the body (received %2%3 bytes)")
        .arg(m_address.endpoint())
        .arg(m_reader.bodyBytesReceived())
        .arg(announced ? QStringLiteral(" of %1").arg(*announced) : QString());
}

void HttpClient::end(bool ok, const QString& error) {
    m_phase = Phase::Ending;
    m_timer.stop();
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    m_resetProbe.release();
    m_socket.abort();
    m_bodyFile.close();
    // Queued, so that the receiver may start the next request or delete this client from its
    // slot without running into the middle of a socket callback.
    QMetaObject::invokeMethod(
        this,
        [this, ok, error] {
            m_phase = Phase::Idle;
            emit finished(ok, error);
        },
        Qt::QueuedConnection);
}

} // namespace kevrola::net
