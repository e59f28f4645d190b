#include "monitor/Presence.h"

#include "core/ActivityRecord.h"
#include "core/DataFiles.h"
#include "monitor/Monitor.h"
#include "monitor/WatchFile.h"

#include <QDateTime>
#include <QDir>
#include <QMetaObject>
#include <utility>

namespace kevrola {

Presence::Presence(Monitor* monitor, const WatchFile* watch, QObject* parent)
    : QObject(parent), monitor_(monitor), watch_(watch), folder_(monitor->Folder()),
      path_(folder_.QtFilePath(LastSeenFileName)),
      now_([] { return QDateTime::currentSecsSinceEpoch(); }) {
    QString error;
    if (auto record = ReadRecord(folder_, &error)) {
        seen_ = std::move(*record);
    } else {
        lastError_ = error;
        // Nobody could hear it yet.
        QMetaObject::invokeMethod(
            this, [this, error] { emit readFailed(error); }, Qt::QueuedConnection);
    }
    connect(monitor_, &Monitor::initialPollCompleted, this, &Presence::PollCompleted);
    connect(monitor_, &Monitor::periodicPollCompleted, this, &Presence::PollCompleted);
    // Nobody knows who came and went while the server was away.
    connect(monitor_, &Monitor::serverUnreachable, this, [this] { rebase_ = true; });
}

Presence::Since Presence::OnlineSince(std::string_view name) const {
    if (const auto time = joined_.Find(name))
        return {*time, false};
    return {base_, baseAtLeast_};
}

std::optional<Presence::Seen> Presence::LastSeen(std::string_view name) const {
    const auto it = seen_.find(name);
    if (it == seen_.end())
        return std::nullopt;
    return it->second;
}

void Presence::PollCompleted() {
    const qint64 now = now_();
    const PollChanges& changes = monitor_->LastChanges();
    const NameTable& newUsers = NewUsers(changes, monitor_->State().Users);
    bool record = false;
    // Who left went after the last poll that saw them; their time is taken
    // before it is forgotten.
    // When everyone left, as when the server stops, the times go at once rather than one by one.
    const bool everyoneLeft = monitor_->State().Users.empty();
    for (const std::string_view name : changes.goneUsers) {
        const auto on = watchedOn_.find(name);
        const bool wasWatched = on != watchedOn_.end();
        if (wasWatched || watch_->Contains(name)) {
            seen_[Name(name)] = Seen{OnlineSince(name), lastPoll_};
            record = true;
        }
        if (wasWatched)
            watchedOn_.erase(on);
        if (!everyoneLeft)
            joined_.Erase(name);
    }
    if (everyoneLeft)
        joined_.Clear();
    if (rebase_) {
        rebase_ = false;
        base_ = now;
        baseAtLeast_ = true;
        joined_.Clear();
        for (auto& [name, since] : watchedOn_)
            since = {now, true};
        for (const std::string_view name : newUsers)
            if (watch_->Contains(name))
                watchedOn_[Name(name)] = {now, true};
    } else if (changes.everyUserNew) {
        // The roster was empty, as when the server restarts: everyone on came since the last
        // poll. They share this poll's time, as exact as a time of their own would be, and a
        // million of them cost nothing each.
        base_ = now;
        baseAtLeast_ = false;
        joined_.Clear();
        for (const std::string_view name : newUsers)
            if (watch_->Contains(name))
                watchedOn_[Name(name)] = {now, false};
    } else {
        joined_.Reserve(joined_.Count() + newUsers.size());
        for (const std::string_view name : newUsers) {
            joined_.Set(name, now);
            if (watch_->Contains(name))
                watchedOn_[Name(name)] = {now, false};
        }
    }
    // Written at every poll while a watched user is on, so that a run that
    // is killed still leaves when they were last seen.
    for (const auto& [name, since] : watchedOn_) {
        seen_[name] = Seen{since, now};
        record = true;
    }
    lastPoll_ = now;
    if (record)
        Save();
}

std::optional<std::map<std::string, Presence::Seen, std::less<>>>
Presence::ReadRecord(const DataFolder& folder, QString* error) {
    const QString shown = QDir::toNativeSeparators(folder.FilePath(LastSeenFileName));
    QByteArray text;
    QString why;
    // Only a regular file, and never more of it than the limit: a pipe there would hang the
    // start, a link to a device fill the memory.
    switch (folder.ReadAll(LastSeenFileName, MaxRecordBytes, &text, &why)) {
    case HeldFolder::ReadResult::Read:
        return ParseRecord(std::string_view(text.constData(), std::size_t(text.size())));
    case HeldFolder::ReadResult::Missing:
        return std::map<std::string, Seen, std::less<>>();
    case HeldFolder::ReadResult::TooLarge:
        if (error)
            *error =
                tr("Not reading %1: it is larger than %2 bytes").arg(shown).arg(MaxRecordBytes);
        return std::nullopt;
    case HeldFolder::ReadResult::Failed:
        break;
    }
    if (error)
        *error = tr("Cannot read file %1: %2").arg(shown, why);
    return std::nullopt;
}

void Presence::Save() {
    const std::string text = RecordText(seen_);
    QString why;
    // Written beside it and renamed into its place, in the held folder.
    if (folder_.Replace(LastSeenFileName, QByteArray(text.data(), qsizetype(text.size())), &why)) {
        failing_ = false;
        return;
    }
    lastError_ = tr("Cannot write file %1: %2").arg(QDir::toNativeSeparators(path_), why);
    if (!std::exchange(failing_, true))
        emit writeFailed(lastError_);
}

// A line per user: last seen, online since (both UTC), "at-least" or "exact",
// and the name, which may hold anything but a line break, as the status file
// does.
std::string Presence::RecordText(const std::map<std::string, Seen, std::less<>>& record) {
    std::string text;
    for (const auto& [name, seen] : record) {
        text += UtcIsoTime(seen.lastSeen);
        text += ' ';
        text += UtcIsoTime(seen.since.time);
        text += seen.since.atLeast ? " at-least " : " exact ";
        text += name;
        text += '\n';
    }
    return text;
}

std::map<std::string, Presence::Seen, std::less<>> Presence::ParseRecord(std::string_view text) {
    std::map<std::string, Seen, std::less<>> record;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.size() < 42 || line[20] != ' ' || line[41] != ' ')
            continue;
        const auto lastSeen = ParseUtcIsoTime(line.substr(0, 20));
        const auto since = ParseUtcIsoTime(line.substr(21, 20));
        std::string_view rest = line.substr(42);
        bool atLeast = false;
        if (rest.substr(0, 9) == "at-least ") {
            atLeast = true;
            rest.remove_prefix(9);
        } else if (rest.substr(0, 6) == "exact ") {
            rest.remove_prefix(6);
        } else {
            continue;
        }
        if (!lastSeen || !since || rest.empty())
            continue;
        record[std::string(rest)] = Seen{{*since, atLeast}, *lastSeen};
    }
    return record;
}

} // namespace kevrola
