#pragma once

#include "core/JoinTimes.h"
#include "core/RosterState.h"
#include "monitor/DataFolder.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kevrola {

class Monitor;
class WatchFile;

// Since when each user of the committed table has been on, and when the
// watched users were last seen, the latter kept across runs in
// "lastseen.txt".
//
// Everyone the first poll of an unbroken run finds (the run's first poll, or
// the first after the server could not be reached) shares that poll's time,
// which is only a lower bound: they may have been on for long before. A poll
// that finds everyone new after an empty roster gives them all its time, an
// exact one. Only users who come later get a time of their own, and lose it
// when they go. So each poll costs in proportion to its changes, not to the
// roster, and a time costs 16 bytes or so, not a copy of the name.
class Presence : public QObject {
    Q_OBJECT
public:
    // Seconds since the epoch.
    using TimeSource = std::function<qint64()>;

    struct Since {
        qint64 time = 0;
        bool atLeast = false; // the user may have been on before `time`
    };
    // What is known of a watched user who is not on: their last run of polls.
    struct Seen {
        Since since;
        qint64 lastSeen = 0;
    };

    // Reads the record of earlier runs; reading the watch list is up to the
    // caller, as the polls go.
    Presence(Monitor* monitor, const WatchFile* watch, QObject* parent = nullptr);

    void SetTimeSource(TimeSource now) { now_ = std::move(now); }

    // For a user of the committed table.
    Since OnlineSince(std::string_view name) const;
    // The last run of polls a watched user was on in; none when not known.
    std::optional<Seen> LastSeen(std::string_view name) const;
    QString Path() const { return path_; }
    QString LastError() const { return lastError_; }

    // Larger than this, the record is taken for something else and not read.
    static constexpr qint64 MaxRecordBytes = 4 * 1024 * 1024;
    // The record's file read from a data folder: none, with the reason in the user's words in
    // `error`, when it is there but cannot be taken; an empty record when it is not there.
    static std::optional<std::map<std::string, Seen, std::less<>>>
    ReadRecord(const DataFolder& folder, QString* error);

    // The record's file, read and written; public for the tests of its form.
    static std::map<std::string, Seen, std::less<>> ParseRecord(std::string_view text);
    static std::string RecordText(const std::map<std::string, Seen, std::less<>>& record);

signals:
    // "lastseen.txt" could not be written: said once, until it has been again.
    void writeFailed(const QString& message);
    // The record of earlier runs could not be read (it is no regular file, or far too large):
    // said once, from the event loop after the constructor, and the record starts empty.
    void readFailed(const QString& message);

private:
    void PollCompleted();
    void Save();

    Monitor* monitor_;
    const WatchFile* watch_;
    DataFolder folder_;
    QString path_;
    TimeSource now_;
    qint64 lastPoll_ = 0;
    qint64 base_ = 0;
    // Whether those who share base_ may have been on before it.
    bool baseAtLeast_ = true;
    bool rebase_ = true;
    JoinTimes joined_;
    // Watched users: those seen on in this run, and those of earlier runs.
    std::map<std::string, Seen, std::less<>> seen_;
    std::map<std::string, Since, std::less<>> watchedOn_;
    QString lastError_;
    bool failing_ = false;
};

} // namespace kevrola
