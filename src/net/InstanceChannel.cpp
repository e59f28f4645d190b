#include "net/InstanceChannel.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <memory>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kevrola::net {

namespace {

const QByteArray ShowRequest = "kevrola show\n";
const QByteArray ShownAnswer = "kevrola shown\n";
const QByteArray ConsoleAnswer = "kevrola console\n";
// Followed by the count of names and a line for each.
const QByteArray SeenRequest = "kevrola seen ";
// A peer that says more than a request, or nothing for this long, is no launch of ours.
constexpr qint64 MaxRequestBytes = 64;
constexpr std::chrono::milliseconds PeerTimeout{5000};
constexpr std::chrono::milliseconds RetryPause{100};

#if defined(Q_OS_UNIX)
// Where the socket may live: a folder of this user's that no one else can write, so that no
// one can take the name first or put a socket of theirs in its place.
QString RuntimeFolder(QString* error) {
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QString();
    };
    QString folder;
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    } else {
        // Qt's own stand-in would say on stderr that the variable is missing, in every run from
        // cron or su; this one is the same kind of folder, quietly.
        folder = QDir::tempPath() + QStringLiteral("/kevrola-%1").arg(::geteuid());
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            return fail(InstanceServer::tr("cannot create the folder %1 for the local socket: %2")
                            .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (folder.isEmpty())
        return fail(InstanceServer::tr("there is no runtime folder for the local socket"));
    struct stat info {};
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return fail(InstanceServer::tr("the folder %1 for the local socket is missing or is no "
                                       "folder")
                        .arg(folder));
    if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return fail(InstanceServer::tr("the folder %1 for the local socket belongs to another "
                                       "user or others may use it (mode %2)")
                        .arg(folder)
                        .arg(static_cast<unsigned>(info.st_mode & 07777), 4, 8, QLatin1Char('0')));
    return folder;
}
#endif

} // namespace

std::optional<bool> PeerIsThisUser(qintptr socketDescriptor) {
#if defined(Q_OS_LINUX)
    struct ucred peer {};
    socklen_t length = sizeof peer;
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) !=
        0)
        return std::nullopt;
    return peer.uid == ::geteuid();
#else
    (void)socketDescriptor;
    return std::nullopt;
#endif
}

QString InstanceChannelName(const QString& dataDir, QString* error) {
    QFileInfo info(dataDir);
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(info.absoluteFilePath());
#if defined(Q_OS_WIN)
    path = path.toLower();
#endif
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256);
    const QString name = QStringLiteral("kevrola-") + QString::fromLatin1(hash.toHex().left(32));
#if defined(Q_OS_UNIX)
    const QString folder = RuntimeFolder(error);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
#else
    (void)error;
    return name;
#endif
}

InstanceServer::InstanceServer(InstanceAnswer answer, QObject* parent)
    : QObject(parent), answer_(answer), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (server_->hasPendingConnections())
            Serve();
    });
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::Listen(const QString& name) {
    if (name.isEmpty()) {
        lastError_ = InstanceServer::tr("no local socket for later launches: there is no folder "
                                        "for it that only this user can write");
        return false;
    }
    if (server_->listen(name))
        return true;
    if (server_->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(name);
        if (server_->listen(name))
            return true;
    }
    lastError_ =
        InstanceServer::tr("cannot listen on the local socket \"%1\" for later launches: %2")
            .arg(name, server_->errorString());
    return false;
}

void InstanceServer::Serve() {
    QLocalSocket* peer = server_->nextPendingConnection();
    if (!peer)
        return;
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    auto drop = [peer] {
        peer->abort();
        peer->deleteLater();
    };
    // Another user's process has no business with this monitor's window.
    if (PeerIsThisUser(peer->socketDescriptor()) == false) {
        drop();
        return;
    }
    QTimer::singleShot(PeerTimeout, peer, drop);
    // A seen request's names, as they come, and how many are still to come.
    auto names = std::make_shared<QList<QByteArray>>();
    auto expected = std::make_shared<int>(-1);
    connect(peer, &QLocalSocket::readyRead, peer, [this, peer, drop, names, expected] {
        while (*expected > 0) {
            if (!peer->canReadLine()) {
                if (peer->bytesAvailable() > MaxNameBytes + 1)
                    drop();
                return;
            }
            QByteArray line = peer->readLine(MaxNameBytes + 2);
            if (!line.endsWith('\n')) {
                drop();
                return;
            }
            line.chop(1);
            names->append(line);
            if (--*expected == 0) {
                QByteArray answer;
                const QList<QByteArray> lines = seenAnswer_(*names);
                for (const QByteArray& l : lines)
                    answer += l + '\n';
                peer->write(answer);
                peer->disconnectFromServer();
                return;
            }
        }
        if (*expected == 0)
            return;
        if (!peer->canReadLine()) {
            if (peer->bytesAvailable() > MaxRequestBytes)
                drop();
            return;
        }
        const QByteArray request = peer->readLine(MaxRequestBytes);
        if (request.startsWith(SeenRequest) && request.endsWith('\n') && seenAnswer_) {
            bool ok = false;
            const int count = request.mid(SeenRequest.size()).trimmed().toInt(&ok);
            if (!ok || count < 1 || count > MaxSeenNames) {
                drop();
                return;
            }
            *expected = count;
            if (peer->bytesAvailable() > 0)
                QMetaObject::invokeMethod(peer, "readyRead", Qt::QueuedConnection);
            return;
        }
        if (request != ShowRequest) {
            drop();
            return;
        }
        peer->write(answer_ == InstanceAnswer::Shown ? ShownAnswer : ConsoleAnswer);
        peer->disconnectFromServer();
        if (answer_ == InstanceAnswer::Shown)
            emit showRequested();
    });
}

std::optional<InstanceAnswer> AskToShow(const QString& name, std::chrono::milliseconds timeout,
                                        QString* error) {
    const QDeadlineTimer deadline(timeout);
    auto fail = [&](const QString& why) -> std::optional<InstanceAnswer> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (name.isEmpty())
        return fail(InstanceServer::tr("there is no local socket to ask: no folder for it that "
                                       "only this user can write"));
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(name);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
            break;
        if (deadline.hasExpired()) {
            // Qt calls a socket that is not there an "invalid name".
            const QString why = socket.error() == QLocalSocket::ServerNotFoundError
                                    ? InstanceServer::tr("nothing listens on it")
                                    : socket.errorString();
            return fail(InstanceServer::tr("no answer on the local socket \"%1\" within %2 ms: %3")
                            .arg(name)
                            .arg(timeout.count())
                            .arg(why));
        }
        QThread::msleep(static_cast<unsigned long>(
            std::min<qint64>(RetryPause.count(), deadline.remainingTime())));
    }

    // A monitor of another user's would be no holder of ours, whatever it answers.
    if (PeerIsThisUser(socket.socketDescriptor()) == false)
        return fail(
            InstanceServer::tr("the local socket \"%1\" belongs to another user").arg(name));
    socket.write(ShowRequest);
    QByteArray answer;
    while (!answer.endsWith('\n') && answer.size() <= MaxRequestBytes) {
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            if (deadline.hasExpired())
                return fail(InstanceServer::tr("no answer on the local socket \"%1\" within %2 ms")
                                .arg(name)
                                .arg(timeout.count()));
            // Closed: what came is all there is.
            answer += socket.readAll();
            break;
        }
        answer += socket.readAll();
    }
    if (answer == ShownAnswer)
        return InstanceAnswer::Shown;
    if (answer == ConsoleAnswer)
        return InstanceAnswer::Console;
    return fail(InstanceServer::tr("an unexpected answer on the local socket \"%1\"").arg(name));
}

std::optional<QList<QByteArray>> AskSeen(const QString& name, const QList<QByteArray>& names,
                                         std::chrono::milliseconds timeout, QString* error) {
    const QDeadlineTimer deadline(timeout);
    auto fail = [&](const QString& why) -> std::optional<QList<QByteArray>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
        return fail(socket.errorString());
    QByteArray request = SeenRequest + QByteArray::number(names.size()) + '\n';
    for (const QByteArray& n : names)
        request += n + '\n';
    socket.write(request);
    QByteArray answer;
    const qsizetype most = qsizetype(names.size()) * 256;
    while (answer.count('\n') < names.size() && answer.size() <= most) {
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            answer += socket.readAll();
            break;
        }
        answer += socket.readAll();
    }
    QList<QByteArray> lines = answer.split('\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    if (lines.size() != names.size())
        return fail(
            InstanceServer::tr("an unexpected answer on the local socket \"%1\"").arg(name));
    return lines;
}

} // namespace kevrola::net
