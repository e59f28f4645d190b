/*
 * Carries requests between a later launch and the monitor that holds the data folder, over a local
 * socket. InstanceServer listens on the name, checks each peer's user and feeds what it reads into
 * a ChannelRequestReader. Once a request is complete it writes one answer built by Answer and
 * disconnects; a Show answered Shown also emits showRequested. The blocking AskToShow, AskSeen and
 * AskStatus connect, then share Exchange to check the peer, send the request and read until a line
 * count, a byte bound or the deadline. AskToShowLater does the show exchange from the event loop
 * instead, with shared state making the first of answer, error or time-out the only outcome.
 */
#include "net/InstanceChannel.h"

#include "net/PeerCheck.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>

namespace kevrola::net {

namespace {

// The asking ends compare the whole answer to these bytes and size their read bound by the longer
// one, so each must stay a single line ending in its break.
const QByteArray ShownAnswer = "kevrola shown\n";
const QByteArray ConsoleAnswer = "kevrola console\n";
// A peer that says nothing complete for this long is no launch of ours.
constexpr std::chrono::milliseconds PeerTimeout{5000};
// Wait between connection tries in AskToShow, cut short to whatever time is left before the
// deadline.
constexpr std::chrono::milliseconds RetryPause{100};
// What the holder's end reads of a peer at a time.
constexpr qint64 ReadPiece = 4096;

// Milliseconds left, for Qt's int-taking waits; any negative remaining time becomes 0, so a wait
// is never handed Qt's -1 that means waiting forever.
int Remaining(const QDeadlineTimer& deadline) {
    return static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0));
}

// Sends the request over a connected socket and reads the answer until it has `lines` line
// ends, the holder closes, the answer passes `most` bytes or the deadline comes. None, with the
// reason in `error`, when the other end is another user's or nothing came in time.
std::optional<QByteArray> Exchange(QLocalSocket& socket, const QString& name,
                                   const QByteArray& request, qsizetype lines, qsizetype most,
                                   const QDeadlineTimer& deadline,
                                   std::chrono::milliseconds timeout, QString* error) {
    // A monitor of another user's would be no holder of ours, whatever it answers, and must
    // not hear the names asked about either.
    if (PeerIsThisUser(socket.socketDescriptor()) == false) {
        // Only a definite no lands here; where PeerIsThisUser gives none, the exchange goes on.
        if (error)
            *error =
                InstanceServer::tr("the local socket \"%1\" belongs to another user").arg(name);
        return std::nullopt;
    }
    socket.write(request);
    QByteArray answer;
    // Ends once the answer holds `lines` breaks or more than `most` bytes. In AskToShow most is
    // 16, the console answer's length, so 17 bytes with no break end the loop and the caller
    // refuses an answer that matches neither.
    while (answer.count('\n') < lines && answer.size() <= most) {
        // A failed wait counts as a time-out only when the deadline has passed; otherwise it is
        // taken as the holder closing.
        if (!socket.waitForReadyRead(Remaining(deadline))) {
            if (deadline.hasExpired()) {
                if (error)
                    *error = InstanceServer::tr("no answer on the local socket \"%1\" within %2 ms")
                                 .arg(name)
                                 .arg(timeout.count());
                return std::nullopt;
            }
            // Closed: what came is all there is.
            answer += socket.readAll();
            break;
        }
        answer += socket.readAll();
    }
    // Whole reads are appended, so the answer can run past `lines` breaks or `most` bytes; each
    // caller checks what came.
    return answer;
}

} // namespace

// The QLocalServer is a child, so it goes with this object; the loop takes every connection
// waiting when the signal comes, not just one.
InstanceServer::InstanceServer(InstanceAnswer answer, QObject* parent)
    : QObject(parent), answer_(answer), server_(new QLocalServer(this)) {
    // Set before listen, which is when it takes effect.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server_->nextPendingConnection())
            Serve(peer);
    });
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::Listen(const QString& name) {
    // An empty name means there was no folder fit for the socket, so listening is not tried at
    // all.
    if (name.isEmpty()) {
        lastError_ = InstanceServer::tr("no local socket for later launches: there is no folder "
                                        "for it that only this user can write");
        return false;
    }
    if (server_->listen(name))
        return true;
    // A name in use is taken as a socket left behind, since only the lock holder calls this; it is
    // removed and listening is tried a second and last time.
    if (server_->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(name);
        if (server_->listen(name))
            return true;
    }
    // The error string is read after the last attempt, so it describes that one.
    lastError_ =
        InstanceServer::tr("cannot listen on the local socket \"%1\" for later launches: %2")
            .arg(name, server_->errorString());
    return false;
}

// The peer is deleted on disconnect or by drop, both through deleteLater, so a handler still
// running on it stays valid. Each connection gets its own reader and time-out, both tied to the
// peer.
void InstanceServer::Serve(QLocalSocket* peer) {
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    auto drop = [peer] {
        peer->abort();
        peer->deleteLater();
    };
    // Another user's process has no business with this monitor's window or its roster.
    if (PeerIsThisUser(peer->socketDescriptor()) == false) {
        drop();
        return;
    }
    // Parented to the peer, so the timer goes when the peer does; a peer still around after
    // PeerTimeout, answered or not, is aborted.
    QTimer::singleShot(PeerTimeout, peer, drop);
    auto reader = std::make_shared<ChannelRequestReader>();
    // The connection handle is shared with the handler so it can disconnect itself once the
    // request is complete.
    auto reading = std::make_shared<QMetaObject::Connection>();
    *reading = connect(peer, &QLocalSocket::readyRead, peer, [this, peer, drop, reader, reading] {
        // Reads in ReadPiece pieces and stops feeding as soon as the reader leaves Reading, so
        // bytes after a complete or refused request stay unread.
        while (reader->CurrentState() == ChannelRequestReader::State::Reading &&
               peer->bytesAvailable() > 0)
            reader->Feed(peer->read(ReadPiece));
        switch (reader->CurrentState()) {
        case ChannelRequestReader::State::Reading:
            return;
        case ChannelRequestReader::State::Refused:
            drop();
            return;
        case ChannelRequestReader::State::Complete:
            break;
        }
        // Answered once: whatever the peer sends after its request is not looked at.
        QObject::disconnect(*reading);
        // Answer gives none for a kind whose callback is unset; the peer is then dropped with
        // nothing written, which the asking end sees as an empty or cut answer.
        const std::optional<QByteArray> answer = Answer(reader->Request());
        if (!answer) {
            drop();
            return;
        }
        peer->write(*answer);
        // Lets the written answer go out before closing; the disconnected connection then deletes
        // the peer.
        peer->disconnectFromServer();
        // Emitted after the answer is on its way, and only for a show request that a Shown monitor
        // answered.
        if (reader->Request().kind == ChannelRequest::Kind::Show &&
            answer_ == InstanceAnswer::Shown)
            emit showRequested();
    });
}

// Show is answered from answer_ alone; Seen and Status need their callbacks and are refused
// without them.
std::optional<QByteArray> InstanceServer::Answer(const ChannelRequest& request) {
    switch (request.kind) {
    case ChannelRequest::Kind::Show:
        return answer_ == InstanceAnswer::Shown ? ShownAnswer : ConsoleAnswer;
    case ChannelRequest::Kind::Seen: {
        if (!seenAnswer_)
            return std::nullopt;
        QByteArray answer;
        // One break per returned line; each line must hold no break of its own, since AskSeen
        // counts breaks to match names.
        for (const QByteArray& line : seenAnswer_(request.names))
            answer += line + '\n';
        return answer;
    }
    case ChannelRequest::Kind::Status:
        if (!statusAnswer_)
            return std::nullopt;
        return statusAnswer_().Bytes();
    }
    // Reached only for a kind value outside the three cases.
    return std::nullopt;
}

std::optional<InstanceAnswer> AskToShow(const QString& name, std::chrono::milliseconds timeout,
                                        QString* error) {
    // One deadline spans connecting, sending and reading, so `timeout` bounds the whole call.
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
        if (socket.waitForConnected(Remaining(deadline)))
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
        // Sleeps the smaller of RetryPause and the time left: with 40 ms left it sleeps 40, with
        // 2000 left it sleeps 100.
        QThread::msleep(static_cast<unsigned long>(
            std::min<qint64>(RetryPause.count(), deadline.remainingTime())));
    }
    // Reading stops at the first break or past 16 bytes, the longer of the two answers.
    const std::optional<QByteArray> answer =
        Exchange(socket, name, ChannelRequest{}.Bytes(), 1,
                 std::max(ShownAnswer.size(), ConsoleAnswer.size()), deadline, timeout, error);
    if (!answer)
        return std::nullopt;
    // Only an exact match counts; an answer with bytes after its break matches neither and falls
    // through to the failure.
    if (*answer == ShownAnswer)
        return InstanceAnswer::Shown;
    if (*answer == ConsoleAnswer)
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
    if (!socket.waitForConnected(Remaining(deadline)))
        return fail(socket.errorString());
    ChannelRequest request;
    request.kind = ChannelRequest::Kind::Seen;
    request.names = names;
    // Reading stops after one break per name or past 256 bytes per name; with 3 names, after 3
    // breaks or at 769 bytes.
    const std::optional<QByteArray> answer =
        Exchange(socket, name, request.Bytes(), names.size(), qsizetype(names.size()) * 256,
                 deadline, timeout, error);
    if (!answer)
        return std::nullopt;
    // A final break leaves an empty last piece, removed here: for two names, "x\ny\n" splits into
    // x, y and an empty piece and ends as two lines.
    QList<QByteArray> lines = answer->split('\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    // Any count mismatch, as from a holder that closed early or refused, makes the whole answer
    // unexpected.
    if (lines.size() != names.size())
        return fail(
            InstanceServer::tr("an unexpected answer on the local socket \"%1\"").arg(name));
    return lines;
}

} // namespace kevrola::net

namespace kevrola::net {

std::optional<ChannelStatus> AskStatus(const QString& name, std::chrono::milliseconds timeout,
                                       QString* error) {
    const QDeadlineTimer deadline(timeout);
    auto fail = [&](const QString& why) -> std::optional<ChannelStatus> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (name.isEmpty())
        return fail(InstanceServer::tr("there is no local socket to ask: no folder for it that "
                                       "only this user can write"));
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(Remaining(deadline)))
        return fail(socket.errorString());
    ChannelRequest request;
    request.kind = ChannelRequest::Kind::Status;
    // One line, and reading stops once more than ChannelStatus::MaxBytes have come.
    std::optional<QByteArray> answer = Exchange(socket, name, request.Bytes(), 1,
                                                ChannelStatus::MaxBytes, deadline, timeout, error);
    if (!answer)
        return std::nullopt;
    // Parse gets the bare line, its break removed.
    if (answer->endsWith('\n'))
        answer->chop(1);
    std::optional<ChannelStatus> status = ChannelStatus::Parse(*answer);
    if (!status)
        return fail(
            InstanceServer::tr("an unexpected answer on the local socket \"%1\"").arg(name));
    return status;
}

void AskToShowLater(const QString& name, std::chrono::milliseconds timeout, QObject* context,
                    std::function<void(ShowOutcome outcome, const QString& error)> done) {
    // The socket is a child of context and the handlers share this state, so the call returns at
    // once and everything later runs from the event loop.
    struct Asking {
        // Set on connecting, so an error after that is Failed rather than NoHolder.
        bool connected = false;
        // Set by the first finish; later signals find it set and do nothing.
        bool ended = false;
        QByteArray answer;
    };
    auto* socket = new QLocalSocket(context);
    auto asking = std::make_shared<Asking>();
    // Whichever comes first ends the exchange; what comes after finds it ended.
    auto finish = [socket, asking, done](ShowOutcome outcome, const QString& error) {
        // exchange returns the old value, so only the first call gets past here.
        if (std::exchange(asking->ended, true))
            return;
        // Any signal abort sets off finds ended already set; deleteLater keeps the socket alive
        // for the handler now running.
        socket->abort();
        socket->deleteLater();
        done(outcome, error);
    };
    QObject::connect(socket, &QLocalSocket::connected, socket, [socket, asking, name, finish] {
        asking->connected = true;
        if (PeerIsThisUser(socket->socketDescriptor()) == false) {
            finish(ShowOutcome::Failed,
                   InstanceServer::tr("the local socket \"%1\" belongs to another user").arg(name));
            return;
        }
        socket->write(ChannelRequest{}.Bytes());
    });
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, asking, name, finish] {
        const qsizetype longest = std::max(ShownAnswer.size(), ConsoleAnswer.size());
        // Takes no more than one byte past the longer answer in all: with 16 bytes as the longest
        // and 10 held, at most 7 more are read, enough to tell an over-long answer apart.
        asking->answer += socket->read(longest + 1 - asking->answer.size());
        // Checked after every read, so a partial answer waits for more; a break or a 17th byte
        // that still matches neither ends it as Failed.
        if (asking->answer == ShownAnswer)
            finish(ShowOutcome::Shown, QString());
        else if (asking->answer == ConsoleAnswer)
            finish(ShowOutcome::Console, QString());
        else if (asking->answer.contains('\n') || asking->answer.size() > longest)
            finish(ShowOutcome::Failed,
                   InstanceServer::tr("an unexpected answer on the local socket \"%1\"").arg(name));
    });
    QObject::connect(socket, &QLocalSocket::errorOccurred, socket,
                     [socket, asking, finish](QLocalSocket::LocalSocketError error) {
                         // Before it connected: no socket there, or one a monitor left behind.
                         const bool noHolder =
                             !asking->connected && (error == QLocalSocket::ServerNotFoundError ||
                                                    error == QLocalSocket::ConnectionRefusedError);
                         finish(noHolder ? ShowOutcome::NoHolder : ShowOutcome::Failed,
                                socket->errorString());
                     });
    // Counts from this call and covers connecting too; as a child of the socket it goes with it,
    // and firing after another outcome it finds the exchange ended.
    QTimer::singleShot(timeout, socket, [finish, name, timeout] {
        finish(ShowOutcome::Failed,
               InstanceServer::tr("no answer on the local socket \"%1\" within %2 ms")
                   .arg(name)
                   .arg(timeout.count()));
    });
    if (name.isEmpty()) {
        // Deferred by a zero timer, so `done` is still called from the event loop and never inside
        // this call.
        QTimer::singleShot(0, socket, [finish] {
            finish(ShowOutcome::Failed,
                   InstanceServer::tr("there is no local socket to ask: no folder for it that "
                                      "only this user can write"));
        });
        return;
    }
    socket->connectToServer(name);
}

} // namespace kevrola::net
