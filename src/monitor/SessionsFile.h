#pragma once

#include "core/NameMarks.h"
#include "core/SessionRecord.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kevrola {

class Monitor;
class Presence;
class WatchFile;

// "sessions.csv": a line for each arrival and departure of a watched user,
// and an "unknown" line for every session still open when the record stops
// knowing (the run ends, the server cannot be reached, the name leaves the
// watch list), at the last poll that saw the user. Only appended.
//
// Unwatched users cost nothing but a glance: a poll looks at its changes
// only, and a poll that has to look at the whole roster (the first of a run,
// the first after the server was away, the first after the watch list
// changed) tells the watched names from the rest by a filter of one bit.
class SessionsFile : public QObject {
    Q_OBJECT
public:
    // Seconds since the epoch.
    using TimeSource = std::function<qint64()>;

    // Queued lines wait for the file up to this many bytes; a file that
    // cannot take them for so long loses the oldest.
    static constexpr qsizetype MaxQueuedBytes = 1024 * 1024;
    // The end of an earlier record read at start, for sessions a killed run
    // left open.
    static constexpr qint64 TailBytes = 1024 * 1024;

    // Made after the notifier, so that each poll finds the watch list already
    // read again. Closes what an earlier run that was killed left open,
    // at the last poll "lastseen.txt" knows of.
    SessionsFile(Monitor* monitor, WatchFile* watch, const Presence* presence,
                 QObject* parent = nullptr);
    // Ends the run's open sessions (EndRun), also when the event loop ends;
    // touches nothing but the file then, so it may outlive the monitor.
    ~SessionsFile() override;

    QString Path() const { return path_; }
    void SetTimeSource(TimeSource now) { now_ = std::move(now); }

    // Ends every open session with an "unknown" line at the last poll that
    // completed. Once is enough; later calls find nothing open.
    void EndRun();

    // Since when the watched user has been on, as this run's record has it;
    // none when no session of theirs is open.
    std::optional<qint64> OpenSince(std::string_view name) const;
    QString LastError() const { return lastError_; }

signals:
    // Lines about these names have reached the file.
    void recorded(const QList<QByteArray>& names);
    // The file could not take its lines: said once, until it has taken them.
    void writeFailed(const QString& message);

private:
    void PollCompleted();
    // The whole roster against the watch list and the open sessions.
    void Rescan(qint64 now);
    void Note(std::string_view name, SessionMark mark, qint64 time);
    void CloseAll(SessionMark mark, qint64 time);
    void RecoverKilledRun();
    void WatchChanged();
    void Flush();
    // False, with the reason in lastError_, when the disk keeps less free than
    // the history's floor once `bytes` more are written.
    bool RoomFor(qint64 bytes);
    bool Append(const std::string& text);

    Monitor* monitor_;
    WatchFile* watch_;
    const Presence* presence_;
    QString path_;
    TimeSource now_;
    qint64 minFreeBytes_;
    // Open sessions: the watched users on at the last poll, and since when.
    std::map<std::string, qint64, std::less<>> open_;
    NameMarks watched_{1};
    qint64 lastPoll_ = 0;
    bool rescan_ = true;
    std::string queued_;
    QList<QByteArray> names_;
    QString lastError_;
    bool failing_ = false;
};

} // namespace kevrola
