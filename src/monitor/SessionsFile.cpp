#include "monitor/SessionsFile.h"

#include "core/ChangeLog.h"
#include "core/DataFiles.h"
#include "monitor/Monitor.h"
#include "monitor/Presence.h"
#include "monitor/WatchFile.h"
#include "net/HttpClient.h"
#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace kevrola {

namespace {

constexpr NameMarks::Marks Watched = 1;
constexpr NameMarks::Marks Open = 2;
constexpr NameMarks::Marks OnNow = 4;

// A file that is closed on every way out.
struct File {
    std::FILE* f = nullptr;
    ~File() {
        if (f)
            std::fclose(f);
    }
};

} // namespace

SessionsFile::SessionsFile(Monitor* monitor, WatchFile* watch, const Presence* presence,
                           QObject* parent)
    : QObject(parent), monitor_(monitor), watch_(watch), presence_(presence),
      path_(monitor->Folder().QtFilePath(SessionsFileName)),
      now_([] { return QDateTime::currentSecsSinceEpoch(); }),
      minFreeBytes_(qint64(monitor->Log().MinFreeBytes())) {
    WatchChanged();
    connect(watch_, &WatchFile::changed, this, &SessionsFile::WatchChanged);
    connect(monitor_, &Monitor::initialPollCompleted, this, &SessionsFile::PollCompleted);
    connect(monitor_, &Monitor::periodicPollCompleted, this, &SessionsFile::PollCompleted);
    // Nobody knows who came and went while the server was away: what is open
    // ends where it was last seen, and the next poll looks at everyone.
    connect(monitor_, &Monitor::serverUnreachable, this, [this] {
        CloseAll(SessionMark::Unknown, lastPoll_);
        rescan_ = true;
        Flush();
    });
    // Before the objects that end with the event loop go: the monitor may be
    // gone by the time this one is.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &SessionsFile::EndRun);
    RecoverKilledRun();
}

SessionsFile::~SessionsFile() {
    // Whoever would hear of a failure may be half gone by now.
    blockSignals(true);
    EndRun();
}

void SessionsFile::EndRun() {
    CloseAll(SessionMark::Unknown, lastPoll_);
    Flush();
}

std::optional<qint64> SessionsFile::OpenSince(std::string_view name) const {
    const auto it = open_.find(name);
    if (it == open_.end())
        return std::nullopt;
    return it->second;
}

void SessionsFile::WatchChanged() {
    // The marks hold views of the list's names: made anew with each list.
    const WatchList& list = watch_->List();
    watched_ = NameMarks(list.Count());
    for (const std::string& name : list.Names())
        watched_.Mark(name) = Watched;
    rescan_ = true;
}

void SessionsFile::Note(std::string_view name, SessionMark mark, qint64 time) {
    queued_ += SessionLine(time, mark, name);
    names_ << QByteArray(name.data(), qsizetype(name.size()));
}

void SessionsFile::CloseAll(SessionMark mark, qint64 time) {
    for (const auto& [name, since] : open_)
        Note(name, mark, time);
    open_.clear();
}

void SessionsFile::PollCompleted() {
    const qint64 now = now_();
    const RosterState& state = monitor_->State();
    const PollChanges& changes = monitor_->LastChanges();
    if (std::exchange(rescan_, false) || changes.everyUserNew) {
        Rescan(now);
    } else {
        if (!open_.empty() && state.Users.empty()) {
            // Everyone left, as when the server restarts: no need to look at each name.
            CloseAll(SessionMark::Left, now);
        } else if (!open_.empty()) {
            NameMarks open(open_.size());
            for (const auto& [name, since] : open_)
                open.Mark(name) = Open;
            std::vector<std::string> gone;
            for (const std::string_view name : changes.goneUsers)
                if (open.MayHold(name) && open.Find(name) != 0)
                    gone.emplace_back(name);
            for (const std::string& name : gone) {
                Note(name, SessionMark::Left, now);
                open_.erase(name);
            }
        }
        for (const std::string_view name : NewUsers(changes, state.Users)) {
            if (!watched_.MayHold(name) || watched_.Find(name) == 0 ||
                name.size() > MaxSessionNameBytes || open_.count(name) > 0)
                continue;
            Note(name, SessionMark::Joined, now);
            open_.emplace(name, now);
        }
    }
    lastPoll_ = now;
    Flush();
}

void SessionsFile::Rescan(qint64 now) {
    const WatchList& list = watch_->List();
    NameMarks marks(list.Count() + open_.size());
    for (const std::string& name : list.Names())
        marks.Mark(name) |= Watched;
    for (const auto& [name, since] : open_)
        marks.Mark(name) |= Open;
    // Who came, in the roster's order.
    std::vector<std::string> came;
    if (!marks.Empty()) {
        for (const std::string_view name : monitor_->State().Users) {
            if (!marks.MayHold(name))
                continue;
            const NameMarks::Marks m = marks.Find(name);
            if (m == 0 || (m & OnNow))
                continue;
            marks.Mark(name) |= OnNow;
            if ((m & Watched) && !(m & Open) && name.size() <= MaxSessionNameBytes)
                came.emplace_back(name);
        }
    }
    // Who went, or is on but no longer watched: their sessions end here.
    // Decided before anything changes, as the marks hold views of the names.
    std::vector<std::pair<std::string, SessionMark>> ended;
    for (const auto& [name, since] : open_) {
        const NameMarks::Marks m = marks.Find(name);
        if (!(m & OnNow))
            ended.emplace_back(name, SessionMark::Left);
        else if (!(m & Watched))
            ended.emplace_back(name, SessionMark::Unknown);
    }
    for (const auto& [name, mark] : ended) {
        Note(name, mark, now);
        open_.erase(name);
    }
    for (const std::string& name : came) {
        Note(name, SessionMark::Joined, now);
        open_.emplace(name, now);
    }
}

void SessionsFile::RecoverKilledRun() {
    // A run that was killed wrote no end to its sessions. Its lines are the
    // last of the file; reading its last megabyte finds what it left open in
    // all but very long runs, which the readers then see as cut short.
    File file;
    file.f = OpenRegularFile(path_.toStdString(), "rb", nullptr);
    if (!file.f || std::fseek(file.f, 0, SEEK_END) != 0)
        return;
    const long size = std::ftell(file.f);
    if (size <= 0)
        return;
    const long from = size > TailBytes ? size - long(TailBytes) : 0;
    if (std::fseek(file.f, from, SEEK_SET) != 0)
        return;
    std::map<std::string, SessionEvent, std::less<>> last;
    SessionRecordParser parser([&last](const SessionEvent& event, std::string_view name) {
        last[std::string(name)] = event;
    });
    if (from > 0)
        parser.StartMidLine();
    std::vector<char> slice(64 * 1024);
    std::size_t got = 0;
    while ((got = std::fread(slice.data(), 1, slice.size(), file.f)) > 0)
        parser.Feed(slice.data(), got);
    parser.Finish();
    for (const auto& [name, event] : last) {
        if (event.mark != SessionMark::Joined)
            continue;
        qint64 end = event.time;
        if (presence_)
            if (const auto seen = presence_->LastSeen(name); seen && seen->lastSeen >= end)
                end = seen->lastSeen;
        Note(name, SessionMark::Unknown, end);
    }
    Flush();
}

void SessionsFile::Flush() {
    if (queued_.empty())
        return;
    if (!RoomFor(qint64(queued_.size())) || !Append(queued_)) {
        if (!std::exchange(failing_, true))
            emit writeFailed(lastError_);
        // What the file could not take waits for the next poll, whole lines
        // only, the oldest going first when too much waits.
        if (qsizetype(queued_.size()) > MaxQueuedBytes) {
            const std::size_t cut = queued_.find('\n', queued_.size() - MaxQueuedBytes);
            queued_.erase(0, cut == std::string::npos ? queued_.size() : cut + 1);
        }
        names_.clear();
        return;
    }
    failing_ = false;
    queued_.clear();
    emit recorded(std::exchange(names_, {}));
}

bool SessionsFile::RoomFor(qint64 bytes) {
    const qint64 floor = minFreeBytes_;
    if (floor <= 0)
        return true;
    // The same floor as the history's: a server that makes watched users come
    // and go must not fill the disk through this file either.
    const QStorageInfo disk(QFileInfo(path_).absolutePath());
    const qint64 free = disk.bytesAvailable();
    if (!disk.isValid() || free < 0 || free - floor >= bytes)
        return true;
    lastError_ =
        tr("Not writing to file %1: its disk has %2 free, and the data folder keeps %3 "
           "free (the setting log-min-free)")
            .arg(QDir::toNativeSeparators(path_), net::SizeText(free), net::SizeText(floor));
    return false;
}

bool SessionsFile::Append(const std::string& lines) {
    const QString shown = QDir::toNativeSeparators(path_);
    std::string reason;
    File file;
    // Only ever a regular file of the folder, never through a link, and
    // never a pipe that would hold the program up.
    file.f = OpenRegularFile(path_.toStdString(), "a+b", &reason);
    if (!file.f) {
        lastError_ = tr("Cannot open file %1 for appending: %2")
                         .arg(shown, QString::fromLocal8Bit(reason.c_str()));
        return false;
    }
    // Unbuffered, so that the lines reach the system as one write.
    std::setvbuf(file.f, nullptr, _IONBF, 0);
    std::string text;
    long size = -1;
    if (std::fseek(file.f, 0, SEEK_END) == 0)
        size = std::ftell(file.f);
    if (size == 0) {
        text = SessionsHeader;
#if defined(Q_OS_UNIX)
        // Who played when is the user's own business.
        ::fchmod(::fileno(file.f), 0600);
#endif
    } else if (size > 0 && std::fseek(file.f, size - 1, SEEK_SET) == 0) {
        // A line cut short by a crash stays one damaged line of its own
        // instead of swallowing the next.
        if (std::fgetc(file.f) != '\n')
            text = "\n";
    }
    text += lines;
    // Appended wherever the reading left the stream, after a seek as a switch
    // from reading to writing asks for.
    std::fseek(file.f, 0, SEEK_END);
    // One write: a reader never sees half a line it could take for a whole one.
    if (std::fwrite(text.data(), 1, text.size(), file.f) != text.size() ||
        std::fflush(file.f) != 0) {
        lastError_ = tr("Cannot write to file %1: %2")
                         .arg(shown, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    lastError_.clear();
    return true;
}

} // namespace kevrola
