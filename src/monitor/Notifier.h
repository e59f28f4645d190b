#pragma once

#include "core/SettleFilter.h"
#include "monitor/MessageGate.h"
#include "monitor/NotifyConfig.h"
#include "monitor/Presence.h"
#include "monitor/WatchFile.h"

#include <QObject>
#include <QString>
#include <string>
#include <unordered_set>

namespace kevrola {

class Monitor;
class NotifyCommand;

// Turns what the monitor finds into at most one summary per poll, for the
// tray's message and the notify command: watched users coming and going (or
// more, by the mode), the server going away and coming back. It reads the
// watch list again after every poll, so that edits made by hand count from
// the next poll on.
class Notifier : public QObject {
    Q_OBJECT
public:
    Notifier(Monitor* monitor, NotifyConfig config, QObject* parent = nullptr);
    ~Notifier() override;

    WatchFile* Watch() const { return watch_; }
    Presence* PresenceRecord() const { return presence_; }
    MessageGate* Gate() const { return gate_; }
    // Keeps count of the watched users online, for WatchedOnline.
    void SetCountWatched(bool count) { countWatched_ = count; }
    int WatchedOnline() const { return static_cast<int>(watchedOnline_.size()); }

signals:
    // A poll's summary, delivered from the event loop once the poll's own
    // signals have all been handled (the tray icon is there by then).
    void summaryReady(const QString& text);
    // The notify command has failed: said once, until it has worked again.
    void commandFailed(const QString& message);
    // "watch.txt" cannot be read: said once, until it has been read again.
    void watchListFailed(const QString& message);

private:
    void PollCompleted();
    void Deliver(const QString& text);
    void ReloadWatch();
    void CountWatched(bool initial);

    Monitor* monitor_;
    NotifyConfig config_;
    WatchFile* watch_;
    // Made before the handlers here are connected, so it has taken each poll
    // in before its message is worded.
    Presence* presence_;
    MessageGate* gate_;
    SettleFilter settle_;
    NotifyCommand* command_ = nullptr;
    bool polled_ = false;
    bool back_ = false;
    bool commandFailing_ = false;
    bool watchFailing_ = false;
    bool countWatched_ = false;
    bool watchEdited_ = false;
    std::unordered_set<std::string> watchedOnline_;
};

} // namespace kevrola
