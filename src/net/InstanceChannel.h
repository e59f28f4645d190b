#pragma once

#include "net/ChannelName.h"
#include "net/ChannelRequest.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace kevrola::net {

// How a later launch on the same data folder reaches the monitor that holds it: over a local
// socket (a named pipe on Windows) whose name comes from the folder (ChannelName.h). The launch
// asks the holder to show itself, and the holder says whether it did, or that it is a console
// monitor, which has nothing to show; or it asks who of some names is on.
//
// Only the user's own processes take part: the socket lives where no one else can make it,
// and on every request each end checks whose the other is where the system says (Linux,
// PeerCheck.h); on Windows the pipe has Qt's per-user security.
enum class InstanceAnswer { Shown, Console };

// The holder's end. It answers each request with its answer, and emits showRequested() for
// each when that answer is Shown.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(InstanceAnswer answer, QObject* parent = nullptr);
    ~InstanceServer() override;

    // Only the holder of the folder's lock may call this: whatever is in the way, a socket left
    // by a monitor that crashed, say, is removed. False, with the reason in LastError(), when
    // it cannot listen; the monitor then runs on, out of reach of later launches.
    bool Listen(const QString& name);
    QString LastError() const { return lastError_; }

    // Answers a launch that asks who of `names` is on, one line for each, in
    // order. Unset, such a request is refused like any other the holder does
    // not know.
    using SeenAnswer = std::function<QList<QByteArray>(const QList<QByteArray>& names)>;
    void SetSeenAnswer(SeenAnswer answer) { seenAnswer_ = std::move(answer); }
    // Answers a status request with how the holder is now. Unset, such a request is refused.
    using StatusAnswer = std::function<ChannelStatus()>;
    void SetStatusAnswer(StatusAnswer answer) { statusAnswer_ = std::move(answer); }

    static constexpr int MaxSeenNames = ChannelRequest::MaxSeenNames;
    static constexpr int MaxNameBytes = ChannelRequest::MaxNameBytes;

signals:
    void showRequested();

private:
    void Serve(QLocalSocket* peer);
    // The answer's bytes, none to turn the peer away.
    std::optional<QByteArray> Answer(const ChannelRequest& request);

    SeenAnswer seenAnswer_;
    StatusAnswer statusAnswer_;
    InstanceAnswer answer_;
    QLocalServer* server_;
    QString lastError_;
};

// The launch's end: asks the holder on `name` to show itself and waits for its answer. Blocks,
// for a launch that has nothing else to do meanwhile; a holder that has only just taken the
// folder may not listen yet, so connecting is tried again until the time-out. None, with the
// reason in `error` if given, when no answer came.
std::optional<InstanceAnswer> AskToShow(const QString& name, std::chrono::milliseconds timeout,
                                        QString* error = nullptr);

// The launch's end of a seen request: one answer line (its break removed) per name, from the
// holder on `name`. A single try: a folder that no monitor holds has nothing listening. None,
// with the reason in `error` if given, when no answer came.
std::optional<QList<QByteArray>> AskSeen(const QString& name, const QList<QByteArray>& names,
                                         std::chrono::milliseconds timeout,
                                         QString* error = nullptr);

// The launch's end of a status request, a single try like AskSeen. None, with the reason in
// `error` if given, when no answer came, or one that is no status.
std::optional<ChannelStatus> AskStatus(const QString& name, std::chrono::milliseconds timeout,
                                       QString* error = nullptr);

// How asking a holder to show itself without waiting for it ended.
enum class ShowOutcome {
    Shown,
    // The holder is a console monitor, with no window to show.
    Console,
    // Nothing listens on the name: no monitor holds that folder.
    NoHolder,
    // Something listens but gave no answer of ours in time, or the name is another user's.
    Failed,
};

// AskToShow for a program that must not block: a single try, the outcome handed to `done` from
// the event loop, with the reason when it Failed. `done` is not called once `context` is gone.
void AskToShowLater(const QString& name, std::chrono::milliseconds timeout, QObject* context,
                    std::function<void(ShowOutcome outcome, const QString& error)> done);

} // namespace kevrola::net
