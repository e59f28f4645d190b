#pragma once

#include "core/ChangeLog.h"
#include "core/Clock.h"
#include "core/HistoryLog.h"
#include "core/RosterState.h"
#include "core/StatusStream.h"
#include "monitor/MonitorConfig.h"
#include "monitor/PollLines.h"
#include "monitor/StatusSink.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kevrola {

namespace net {
class HttpClient;
}

// The poll cycle: a server check at start-up, an initial poll repeated until
// one completes, then a periodic poll that checks the server first. It owns
// the roster state and the history log and tells its front ends what happened
// through signals; they decide what the user sees.
//
// Never two requests or two polls at once: a tick that falls due while
// start-up, another poll, or the handling of a poll's signals (an error shown
// to the user, say) is still under way is skipped.
//
// The status file is read as it arrives: each chunk goes to "server.dat" and, on a thread of
// its own, to the reader that takes the names out of it, so that nothing reads the file back.
// That thread then compares and logs, so a roster of a million users does not hold up the
// event loop; the committed tables change only in the swap at the end, on the thread of this
// object, and are only read meanwhile.
class Monitor : public QObject {
    Q_OBJECT
public:
    enum class Step { Probe, DeleteStatusFile, Download, LoadStatus, LogChanges, CommitRosters };
    Q_ENUM(Step)

    explicit Monitor(MonitorConfig config, QObject* parent = nullptr);
    ~Monitor() override;

    // Deletes an old "server.dat", starts both timers and checks the server;
    // ends in startupFinished() (after making sure "log.txt" exists) or
    // serverNotFound().
    void Start();

    // The committed roster, for reading only: a poll's worker reads it meanwhile.
    // Its StatusList is handed on with pollLinesReady() and is empty between polls.
    const RosterState& State() const { return state_; }
    // The names behind the history lines of the last poll that completed.
    const PollChanges& LastChanges() const { return changes_; }
    // Offline: the server check has failed with keepRunning set, and no check
    // since has passed.
    bool IsOffline() const { return offline_; }
    // How long the offline state waits before its next check.
    std::chrono::milliseconds RetryWait() const { return retryWait_; }
    HistoryLog& Log() { return log_; }
    // The data folder, ending in a path separator.
    QString AppDir() const { return folder_.Path(); }
    // The same, held open: where every file of the monitor is opened.
    const DataFolder& Folder() const { return folder_; }
    // The profile it watches the server for; empty for the program without one.
    QString Profile() const { return config_.profile; }
    std::chrono::milliseconds Interval() const { return config_.periodicInterval; }
    QString StatusFilePath() const;
    QString LogFilePath() const;

    // Replaces the clock that stamps history lines (tests).
    void SetClock(std::unique_ptr<Clock> clock);

    QTimer* Timer1; // periodic poll
    QTimer* Timer2; // initial poll

    void Timer1Timer();
    void Timer2Timer();

signals:
    void startupFinished();
    void serverNotFound(const QString& reason);
    void initialPollCompleted();
    void periodicPollCompleted(bool changed);
    void pollFailed(const QString& message);
    // A poll has completed: its history lines, and those of earlier polls
    // that "log.txt" took with them. Before initialPollCompleted() or
    // periodicPollCompleted(), once per poll, unchanged ones included.
    void pollLinesReady(std::shared_ptr<const kevrola::PollLines> lines);
    // "log.txt" could not take this poll's lines; they stay queued.
    void historyWriteFailed(const QString& message);
    // The queue of lines that "log.txt" could not take was full: `count` of
    // the oldest are gone for good. The message says so.
    void historyLinesDropped(qint64 count, const QString& message);
    // keepRunning only: a server check failed, the first since the last one
    // that passed (or since start). The polls wait until a check passes.
    void serverUnreachable(const QDateTime& since, const QString& reason);
    // keepRunning only: a check has passed again; a poll follows at once.
    void serverBack();
    // Once per text and run: the server redirected to another host or port, or moved for good.
    void serverNotice(const QString& message);
    // Each step of start-up and of a poll as it begins, so a test can make the
    // world change between two of them.
    void stepStarted(kevrola::Monitor::Step step);

private:
    // The history log's last failure, in the user's language.
    QString HistoryLogError() const;

    enum class PollKind { Initial, Periodic };

    // Calls then(true) once the server has answered. When it has not, either
    // ends in serverNotFound() or, with keepRunning, goes offline and calls
    // then(false).
    void ProbeServer(std::function<void(bool answered)> then);
    void GoOffline(const QString& reason);
    void RetryOffline();
    void DownloadStatus(const QString& url, const QString& fileName,
                        std::function<void(bool ok, const QString& error)> then);
    struct PollOutcome {
        bool ok = true;
        QString error;
        bool logged = true;
        std::shared_ptr<const PollLines> lines;
        PollChanges changes;
        bool unchanged = false;
        // Replaced by this poll's, to be freed with the outcome.
        NameTable staleGames;
        NameTable staleUsers;
        std::size_t dropped = 0;
    };
    // The sink's, on the poll's thread: the body of the status file begins, and the next
    // chunk of it.
    void BodyBegun(qint64 announcedBytes);
    void BodyChunk(QByteArrayView bytes);
    // The client refused a request, one being under way: said as its outcome.
    void RequestRefused();
    // A periodic poll, after the last poll's file is deleted.
    void PollAfresh();
    void PollStatus(PollKind kind);
    // On the poll's thread, once the whole body has been read.
    PollOutcome Work(StatusStream& stream);
    void CompletePoll(PollKind kind, PollOutcome& outcome);
    void OffThread(std::function<void()> work);
    void FinishPoll(PollKind kind, bool ok, const QString& error);
    void Trace(Step step);

    MonitorConfig config_;
    DataFolder folder_;
    RosterState state_;
    HistoryLog log_;
    std::unique_ptr<Clock> clock_;
    // Lives on the poll's thread, and is only called there.
    net::HttpClient* http_;
    std::function<void(bool, const QString&)> onHttpFinished_;
    std::unique_ptr<QThread> worker_;
    std::unique_ptr<QObject> workerContext_;
    // Reads the download in progress, on the poll's thread; made when its body begins.
    std::unique_ptr<StatusStream> stream_;
    // The users' table the last commit replaced, emptied, on the poll's thread: the next
    // poll's names fill its room. Held between polls, it spares every poll of a large roster
    // its fresh memory, which a virtual machine charges dearly for page by page.
    NameTable spareUsers_;
    StatusSink sink_;
    PollChanges changes_;
    QTimer* retry_;
    std::chrono::milliseconds retryWait_{0};
    bool offline_ = false;
    bool started_ = false;
    bool busy_ = false;
    bool initialDone_ = false;
};

} // namespace kevrola
