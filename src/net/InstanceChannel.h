#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

class QLocalServer;

namespace kevrola::net {

// How a later launch on the same data folder reaches the monitor that holds it: over a local
// socket (a named pipe on Windows) whose name comes from the folder. The launch asks the holder
// to show itself; the holder says whether it did, or that it is a console monitor, which has
// nothing to show.
enum class InstanceAnswer { Shown, Console };

// The same for every path to one folder (a trailing separator, "..", a symbolic link), and
// different for another folder.
QString InstanceChannelName(const QString& dataDir);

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

signals:
    void showRequested();

private:
    void Serve();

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

} // namespace kevrola::net
