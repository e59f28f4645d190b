#include "monitor/Notifier.h"

#include "monitor/Monitor.h"
#include "monitor/NewsText.h"
#include "monitor/NotifyCommand.h"

#include <QTimer>
#include <utility>

namespace kevrola {

Notifier::Notifier(Monitor* monitor, NotifyConfig config, QObject* parent)
    : QObject(parent), monitor_(monitor), config_(std::move(config)),
      watch_(new WatchFile(monitor->Folder(), this)),
      presence_(new Presence(monitor, watch_, this)),
      gate_(new MessageGate(config_.quietHours, this)), settle_(config_.settlePolls) {
    if (!config_.command.isEmpty()) {
        command_ = new NotifyCommand(config_.command, config_.commandTimeLimit, this);
        command_->SetProfile(monitor->Profile());
        connect(command_, &NotifyCommand::finished, this, [this](bool ok, const QString& error) {
            if (ok)
                commandFailing_ = false;
            else if (!std::exchange(commandFailing_, true))
                emit commandFailed(error);
        });
    }
    connect(watch_, &WatchFile::changed, this, [this] { watchEdited_ = true; });
    // The list is first read after the initial poll, once the front ends
    // listen to what can go wrong with it.
    connect(monitor_, &Monitor::initialPollCompleted, this, &Notifier::PollCompleted);
    connect(monitor_, &Monitor::periodicPollCompleted, this, &Notifier::PollCompleted);
    connect(monitor_, &Monitor::serverUnreachable, this,
            [this](const QDateTime& since) { Deliver(NewsText::Offline(since)); });
    connect(monitor_, &Monitor::serverBack, this, [this] { back_ = true; });
    connect(monitor_, &Monitor::pollFailed, this, [this] {
        // The poll after the server came back has failed: its return is news
        // all the same.
        if (std::exchange(back_, false))
            Deliver(NewsText::Back());
    });
}

Notifier::~Notifier() = default;

void Notifier::ReloadWatch() {
    if (watch_->Reload())
        watchFailing_ = false;
    else if (!std::exchange(watchFailing_, true))
        emit watchListFailed(watch_->LastError());
}

void Notifier::PollCompleted() {
    // The first poll that completes finds everyone new, whichever timer
    // started it: with a short interval that may be the periodic one.
    const bool initial = !std::exchange(polled_, true);
    ReloadWatch();
    if (countWatched_)
        CountWatched(initial);
    const RosterState& committed = monitor_->State();
    std::vector<NewsItem> news = SelectNews(monitor_->LastChanges(), committed.Users,
                                            committed.Games, initial, config_.mode, watch_->List());
    // The filter keeps its count of polls whether or not the gate is open.
    if (!initial)
        settle_.Apply(news, watch_->List());
    // One message for the poll, the server's return in it.
    const QString text =
        NewsText::Summary(news, std::exchange(back_, false),
                          [this](const Name& name) { return presence_->LastSeen(name); });
    if (!text.isEmpty())
        Deliver(text);
}

void Notifier::CountWatched(bool initial) {
    const WatchList& watched = watch_->List();
    if (watched.Count() == 0) {
        watchedOnline_.clear();
        return;
    }
    // Every name only when the question is new, at the first poll (which
    // looks at every name for its message anyway) and after an edit of the
    // list; otherwise only the poll's changes.
    if (initial || std::exchange(watchEdited_, false)) {
        watchedOnline_.clear();
        for (const std::string_view name : monitor_->State().Users)
            if (watched.Contains(name))
                watchedOnline_.emplace(name);
        return;
    }
    const PollChanges& changes = monitor_->LastChanges();
    for (const std::string_view name : changes.goneUsers)
        if (!watchedOnline_.empty())
            watchedOnline_.erase(Name(name));
    for (const std::string_view name : NewUsers(changes, monitor_->State().Users))
        if (watched.Contains(name))
            watchedOnline_.emplace(name);
}

void Notifier::Deliver(const QString& text) {
    // Dropped, not held: nothing is told late when the gate opens again.
    if (!gate_->Open())
        return;
    QTimer::singleShot(0, this, [this, text] {
        emit summaryReady(text);
        if (command_)
            command_->Run(text);
    });
}

} // namespace kevrola
