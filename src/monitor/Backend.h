#pragma once

#include "monitor/ActivityFile.h"
#include "monitor/Monitor.h"
#include "monitor/MonitorConfig.h"
#include "monitor/Notifier.h"
#include "monitor/SessionsFile.h"
#include "net/InstanceChannel.h"

#include <QObject>
#include <QString>

namespace kevrola {

// What both front ends run, whatever they show: the poll cycle with its roster, the messages
// after each poll, the activity, presence and sessions records, and the local channel that answers
// later launches on the data folder. A front end connects to it only for what it shows: the
// desktop to its tray and window, the console to its two streams.
//
// Whatever goes wrong without stopping anything reaches the front ends as one warning(),
// worded here once and already shown as text (a name from the server, or a path, cannot steer
// a terminal or reverse the line), so neither front end words or escapes it again.
class Backend : public QObject {
    Q_OBJECT
public:
    // `answer`: what a later launch that asks for the window is told.
    Backend(const MonitorConfig& config, net::InstanceAnswer answer, QObject* parent = nullptr);
    ~Backend() override;

    Monitor* Cycle() const { return monitor_; }
    Notifier* Messages() const { return notifier_; }
    Presence* PresenceRecord() const { return notifier_->PresenceRecord(); }
    WatchFile* Watch() const { return notifier_->Watch(); }
    ActivityFile* Activity() const { return activity_; }
    SessionsFile* Sessions() const { return sessions_; }

    // Listens for later launches, then starts the poll cycle with its server check.
    void Start();

signals:
    // Something the user should hear that stops nothing.
    void warning(const QString& text);
    // "log.txt" did not take a poll's lines; they wait in memory. Apart from the other
    // warnings, so that the desktop can say it once for a run of such polls.
    void historyWriteFailed(const QString& text);
    // A later launch asks for the window (never when the answer is Console).
    void showRequested();

private:
    void Warn(const QString& message);

    Monitor* monitor_;
    Notifier* notifier_;
    ActivityFile* activity_;
    // After the notifier, so that each poll finds the watch list read again.
    SessionsFile* sessions_;
    net::InstanceServer* launches_;
    QString channel_;
    // A poll has completed: the counts a status request is told are the server's.
    bool polled_ = false;
};

// A message as text and nothing more: control and format characters shown as escapes, line
// breaks kept. What a front end says that does not come through warning() goes through this.
QString ShownText(const QString& message);

} // namespace kevrola
