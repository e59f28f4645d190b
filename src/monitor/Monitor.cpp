#include "monitor/Monitor.h"

#include "core/ChangeLog.h"
#include "core/Errors.h"
#include "core/StatusParser.h"
#include "monitor/QtClock.h"
#include "net/HttpClient.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QMetaObject>
#include <algorithm>
#include <climits>
#include <exception>
#include <utility>

namespace kevrola {

Monitor::Monitor(MonitorConfig config, QObject* parent)
    : QObject(parent), Timer1(new QTimer(this)), Timer2(new QTimer(this)),
      config_(std::move(config)), folder_(config_.folder), clock_(std::make_unique<QtClock>()),
      http_(new net::HttpClient),
      sink_(
          folder_, StatusFileName, [this](qint64 announced) { BodyBegun(announced); },
          [this](QByteArrayView bytes) { BodyChunk(bytes); }),
      retry_(new QTimer(this)) {
    state_.AppDir = folder_.Path().toStdString();
    // The status file and the history are opened by name in a folder that may hold anything
    // by now: neither may lead elsewhere or block, and both are opened in the held folder,
    // which may no longer be the one the path names.
    SetFileOpener(OpenRegularFile);
    log_.SetPath(LogFilePath().toStdString());
    log_.SetMinFreeBytes(static_cast<std::uint64_t>(std::max<qint64>(config_.logMinFreeBytes, 0)));

    Timer1->setInterval(config_.periodicInterval);
    Timer2->setInterval(config_.initialInterval);
    connect(Timer1, &QTimer::timeout, this, &Monitor::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &Monitor::Timer2Timer);
    retry_->setSingleShot(true);
    connect(retry_, &QTimer::timeout, this, &Monitor::RetryOffline);

    http_->SetTimeout(config_.requestTimeout);
    http_->SetMaxBodyBytes(config_.maxStatusBytes);
    http_->SetCaCertificates(config_.caCertificates);
    http_->SetProxy(config_.proxy);
    // The client runs on the poll's thread: the body's chunks go to the file and to the
    // reader there, as they arrive, and the event loop of this object's thread hears only of
    // the outcome.
    worker_ = std::make_unique<QThread>();
    worker_->setObjectName(QStringLiteral("poll"));
    workerContext_ = std::make_unique<QObject>();
    workerContext_->moveToThread(worker_.get());
    http_->moveToThread(worker_.get());
    worker_->start();
    connect(http_, &net::HttpClient::notice, this, &Monitor::serverNotice);
    connect(http_, &net::HttpClient::finished, this, [this](bool ok, const QString& error) {
        // Taken before the call, so a callback that starts the next request
        // does not lose its own continuation.
        auto then = std::exchange(onHttpFinished_, nullptr);
        if (then)
            then(ok, error);
    });
}

Monitor::~Monitor() {
    // The request in flight writes to the sink, and a poll still at work uses the state: both
    // end, on their thread, before either does.
    QMetaObject::invokeMethod(
        workerContext_.get(), [this] { delete std::exchange(http_, nullptr); },
        Qt::BlockingQueuedConnection);
    worker_->quit();
    worker_->wait();
}

QString Monitor::StatusFilePath() const {
    return folder_.FilePath(StatusFileName);
}
QString Monitor::LogFilePath() const {
    return folder_.FilePath(HistoryFileName);
}

void Monitor::SetClock(std::unique_ptr<Clock> clock) {
    clock_ = std::move(clock);
}

void Monitor::Trace(Monitor::Step step) {
    emit stepStarted(step);
}

void Monitor::Start() {
    busy_ = true;
    Trace(Step::DeleteStatusFile);
    folder_.Remove(StatusFileName);
    // Both periods count from here; ticks that come before start-up has
    // finished are skipped.
    Timer1->start();
    Timer2->start();
    ProbeServer([this](bool) {
        // Offline or not, the program is up now: with keepRunning it stays.
        if (!log_.EnsureExists())
            emit historyWriteFailed(HistoryLogError());
        emit startupFinished();
        started_ = true;
        busy_ = false;
    });
}

void Monitor::ProbeServer(std::function<void(bool)> then) {
    Trace(Step::Probe);
    onHttpFinished_ = [this, then = std::move(then)](bool ok, const QString& error) {
        if (!ok && config_.keepRunning) {
            GoOffline(error);
            then(false);
            return;
        }
        if (!ok) {
            // The program ends here; nothing may poll while the front end says so.
            Timer1->stop();
            Timer2->stop();
            emit serverNotFound(error);
            return;
        }
        if (offline_) {
            offline_ = false;
            emit serverBack();
        }
        then(true);
    };
    const QString url = config_.statusUrl;
    OffThread([this, url] {
        if (!http_->Head(url))
            RequestRefused();
    });
}

void Monitor::RequestRefused() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (auto then = std::exchange(onHttpFinished_, nullptr))
                then(false, tr("Another request is still running"));
        },
        Qt::QueuedConnection);
}

void Monitor::GoOffline(const QString& reason) {
    // No wait is longer than a period, the first one included.
    const std::chrono::milliseconds longest = config_.periodicInterval;
    if (!offline_) {
        offline_ = true;
        retryWait_ = std::min(config_.offlineRetry, longest);
        emit serverUnreachable(QDateTime::currentDateTime(), reason);
    } else {
        retryWait_ = std::min(retryWait_ * 2, longest);
    }
    retry_->start(retryWait_);
}

void Monitor::RetryOffline() {
    if (!offline_)
        return;
    if (busy_) {
        retry_->start(retryWait_);
        return;
    }
    busy_ = true;
    ProbeServer([this](bool answered) {
        if (!answered) {
            busy_ = false;
            return;
        }
        // The poll the failed check held back, at once.
        if (!initialDone_) {
            PollStatus(PollKind::Initial);
            return;
        }
        PollAfresh();
    });
}

void Monitor::DownloadStatus(const QString& url, const QString& fileName,
                             std::function<void(bool, const QString&)> then) {
    Trace(Step::Download);
    // The one status file there is: the sink makes it in the held folder, never by its path.
    Q_ASSERT(fileName == QLatin1String(StatusFileName));
    Q_UNUSED(fileName);
    onHttpFinished_ = std::move(then);
    OffThread([this, url] {
        if (!http_->Get(url, sink_))
            RequestRefused();
    });
}

void Monitor::BodyBegun(qint64 announcedBytes) {
    // Held against the committed tables as they stand: nothing changes them before this
    // poll's own commit.
    stream_ = std::make_unique<StatusStream>(
        state_.Games, state_.Users,
        announcedBytes > 0 ? static_cast<std::uint64_t>(announcedBytes) : 0,
        std::move(spareUsers_));
}

void Monitor::BodyChunk(QByteArrayView bytes) {
    stream_->Feed(bytes.data(), static_cast<std::size_t>(bytes.size()));
}

void Monitor::Timer2Timer() {
    if (!started_ || busy_ || initialDone_ || offline_)
        return;
    busy_ = true;
    // The start-up check and deletion came moments before: no probe here.
    PollStatus(PollKind::Initial);
}

void Monitor::Timer1Timer() {
    if (!started_ || busy_ || offline_)
        return;
    busy_ = true;
    ProbeServer([this](bool answered) {
        if (!answered) {
            busy_ = false;
            return;
        }
        PollAfresh();
    });
}

void Monitor::PollAfresh() {
    Trace(Step::DeleteStatusFile);
    folder_.Remove(StatusFileName);
    PollStatus(PollKind::Periodic);
}

void Monitor::PollStatus(PollKind kind) {
    DownloadStatus(config_.statusUrl, StatusFileName, [this, kind](bool ok, const QString& error) {
        if (!ok) {
            // What was read of a failed download is let go, and the room it was given kept.
            OffThread([this] {
                if (stream_)
                    spareUsers_ = stream_->TakeSpare();
                stream_.reset();
            });
            FinishPoll(kind, false, error);
            return;
        }
        OffThread([this, kind] {
            // Every answer's body opens the sink, an empty one too; should none have, the
            // poll reads an empty file.
            std::unique_ptr<StatusStream> stream = std::exchange(stream_, nullptr);
            if (!stream)
                stream = std::make_unique<StatusStream>(state_.Games, state_.Users);
            stream->Finish();
            auto outcome = std::make_shared<PollOutcome>(Work(*stream));
            spareUsers_ = stream->TakeSpare();
            stream.reset();
            QMetaObject::invokeMethod(
                this,
                [this, kind, outcome] {
                    CompletePoll(kind, *outcome);
                    // What the poll leaves behind, a first poll's million lines and names
                    // among it, is freed on the poll's thread, where it costs the event
                    // loop nothing.
                    OffThread([this, outcome] {
                        if (!outcome->staleUsers.empty()) {
                            spareUsers_ = std::move(outcome->staleUsers);
                            spareUsers_.clear();
                        }
                        *outcome = PollOutcome();
                    });
                },
                Qt::QueuedConnection);
        });
    });
}

Monitor::PollOutcome Monitor::Work(StatusStream& stream) {
    // On the worker thread. The committed tables are only read here: the
    // window may be drawing them meanwhile.
    PollOutcome outcome;
    // Tables that are the committed ones, name for name, would compare equal: the poll's
    // outcome is known without a comparison, only lines queued earlier may be due.
    const bool unchanged = stream.Unchanged();
    outcome.unchanged = unchanged;
    try {
        Trace(Step::LoadStatus);
        if (!unchanged)
            stream.Deliver(state_);
        Trace(Step::LogChanges);
        if (unchanged) {
            state_.Changed = 0;
            state_.StatusList = LineList();
            outcome.logged = log_.Append(state_.StatusList);
        } else {
            outcome.logged = LogChanges(state_, *clock_, log_, &outcome.changes);
        }
        outcome.dropped = log_.TakeDroppedCount();
    } catch (const std::exception& e) {
        // The design's errors, "Cannot open file ..." and "List index out of
        // bounds (...)", read the same in every language.
        outcome.ok = false;
        outcome.error = QString::fromUtf8(e.what());
        return outcome;
    }
    auto lines = std::make_shared<PollLines>();
    // Moved, not copied: nothing reads StatusList again before the next poll
    // loads the next file into it, and the History tab keeps these lines for
    // as long as it runs.
    lines->lines = std::exchange(state_.StatusList, LineList());
    lines->queued = log_.TakeWrittenQueue();
    lines->written = outcome.logged;
    lines->writtenAt = log_.LastWriteAt();
    lines->linesAt = log_.LastLinesAt();
    lines->linesEnd = log_.LastLinesEnd();
    lines->marks = log_.LastMarks();
    outcome.lines = std::move(lines);
    return outcome;
}

QString Monitor::HistoryLogError() const {
    const QString path = QString::fromStdString(log_.Path());
    const QString reason = QString::fromLocal8Bit(log_.LastReason());
    switch (log_.LastFailure()) {
    case HistoryLog::Failure::Create:
        return tr("Cannot create file %1: %2").arg(path, reason);
    case HistoryLog::Failure::Open:
        return tr("Cannot open file %1 for appending: %2").arg(path, reason);
    case HistoryLog::Failure::Write:
        return tr("Cannot write to file %1: %2").arg(path, reason);
    case HistoryLog::Failure::LowSpace:
        return tr("Not writing to file %1: its disk has %2 free, and the log keeps %3 free "
                  "(the setting log-min-free)")
            .arg(path, net::SizeText(static_cast<qint64>(log_.LastFreeBytes())),
                 net::SizeText(static_cast<qint64>(log_.MinFreeBytes())));
    case HistoryLog::Failure::None:
        break;
    }
    return {};
}

void Monitor::CompletePoll(PollKind kind, PollOutcome& outcome) {
    if (!outcome.ok) {
        FinishPoll(kind, false, outcome.error);
        return;
    }
    // Where the committed tables are read, and at no cost.
    Trace(Step::CommitRosters);
    // Unchanged, the fetched tables still hold the poll before last: the committed ones stay.
    if (!outcome.unchanged) {
        SwapInRosters(state_);
        // The tables of the poll before are of no more use: they go with the outcome.
        outcome.staleGames.swap(state_.FetchedGames);
        outcome.staleUsers.swap(state_.FetchedUsers);
    }
    // The outcome takes the previous poll's changes in exchange.
    std::swap(changes_, outcome.changes);
    if (outcome.dropped > 0)
        emit historyLinesDropped(
            static_cast<qint64>(outcome.dropped),
            tr("%n history line(s) could not be written to %1 and were "
               "dropped: the queue of unwritten lines is full",
               nullptr, static_cast<int>(std::min<std::size_t>(outcome.dropped, INT_MAX)))
                .arg(LogFilePath()));
    if (!outcome.logged)
        emit historyWriteFailed(HistoryLogError());
    // The outcome keeps its share, so that lines nobody keeps are freed with
    // it on the poll's thread.
    emit pollLinesReady(outcome.lines);
    FinishPoll(kind, true, QString());
}

void Monitor::OffThread(std::function<void()> work) {
    QMetaObject::invokeMethod(workerContext_.get(), std::move(work), Qt::QueuedConnection);
}

void Monitor::FinishPoll(PollKind kind, bool ok, const QString& error) {
    // busy_ stays set while the front ends handle the outcome, so a tick that
    // comes during an error message is skipped rather than stacked.
    if (!ok) {
        emit pollFailed(error);
    } else if (kind == PollKind::Initial) {
        initialDone_ = true;
        emit initialPollCompleted();
        Timer2->stop();
    } else {
        emit periodicPollCompleted(state_.Changed != 0);
    }
    busy_ = false;
}

} // namespace kevrola
