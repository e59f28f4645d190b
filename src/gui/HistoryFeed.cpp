#include "gui/HistoryFeed.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstring>

namespace kevrola {

HistoryFeed::HistoryFeed(QObject* parent) : QObject(parent) {
    pump_.setSingleShot(true);
    pump_.setInterval(0);
    connect(&pump_, &QTimer::timeout, this, &HistoryFeed::Pump);
}

HistoryFeed::~HistoryFeed() = default;

bool HistoryFeed::Open(const QString& path) {
    file_.close();
    file_.setFileName(path);
    carry_.clear();
    skipLf_ = false;
    if (!file_.open(QIODevice::ReadOnly)) {
        error_ = tr("Cannot open file %1: %2").arg(path, file_.errorString());
        unread_ = 0;
        logDone_ = true;
        return false;
    }
    error_.clear();
    unread_ = file_.size();
    logDone_ = false;
    return true;
}

void HistoryFeed::Append(const StringList& lines) {
    if (lines.Empty())
        return;
    Batch batch;
    qsizetype bytes = 0;
    for (std::size_t i = 0; i < lines.Count(); ++i)
        bytes += static_cast<qsizetype>(lines[i].size()) + 1;
    batch.text.reserve(bytes);
    for (std::size_t i = 0; i < lines.Count(); ++i) {
        if (i > 0)
            batch.text += '\n';
        batch.text.append(lines[i].data(), static_cast<qsizetype>(lines[i].size()));
    }
    batch.lines = static_cast<qsizetype>(lines.Count());
    queue_.push_back(std::move(batch));
    if (started_)
        Schedule();
}

void HistoryFeed::SetBatchBytes(qsizetype bytes) {
    batchBytes_ = std::max<qsizetype>(1, bytes);
}

void HistoryFeed::SetTurnBudget(std::chrono::milliseconds budget) {
    budget_ = budget;
}

void HistoryFeed::Start() {
    started_ = true;
    Schedule();
}

void HistoryFeed::Schedule() {
    if (!pump_.isActive())
        pump_.start();
}

void HistoryFeed::Pump() {
    QElapsedTimer clock;
    clock.start();
    const qint64 budgetNs = std::chrono::nanoseconds(budget_).count();
    Batch batch;
    for (;;) {
        if (!logDone_) {
            if (NextFromLog(&batch))
                emit batchReady(batch.text, batch.lines);
        } else if (!announced_) {
            announced_ = true;
            emit logLoaded();
        } else if (NextFromQueue(&batch)) {
            emit batchReady(batch.text, batch.lines);
        } else {
            break;
        }
        if (clock.nsecsElapsed() >= budgetNs)
            break;
    }
    if (!Idle())
        Schedule();
}

void HistoryFeed::EndLog() {
    logDone_ = true;
    unread_ = 0;
    file_.close();
}

bool HistoryFeed::NextFromLog(Batch* batch) {
    batch->text.clear();
    batch->lines = 0;
    // Reads on until at least one line is complete, so a line longer than a
    // slice still comes in one piece.
    while (batch->lines == 0) {
        if (unread_ <= 0 || !file_.isOpen()) {
            // A last line without a break still counts.
            if (!carry_.isEmpty()) {
                batch->text = std::move(carry_);
                batch->lines = 1;
                carry_.clear();
            }
            EndLog();
            return batch->lines > 0;
        }
        QByteArray slice = file_.read(std::min<qint64>(unread_, batchBytes_));
        if (slice.isEmpty()) {
            // The file shrank or cannot be read any more: show what came.
            if (file_.error() != QFileDevice::NoError)
                error_ = tr("Cannot read file %1: %2").arg(file_.fileName(), file_.errorString());
            unread_ = 0;
            continue;
        }
        unread_ -= slice.size();
        if (const void* nul = std::memchr(slice.constData(), '\0', slice.size())) {
            slice.truncate(static_cast<const char*>(nul) - slice.constData());
            unread_ = 0;
        }

        const char* p = slice.constData();
        const char* const end = p + slice.size();
        if (skipLf_ && p < end && *p == '\n')
            ++p;
        skipLf_ = false;
        batch->text.reserve(batch->text.size() + carry_.size() + (end - p));
        while (p < end) {
            const char* brk = std::find_if(p, end, [](char c) { return c == '\n' || c == '\r'; });
            if (brk == end) {
                carry_.append(p, end - p);
                break;
            }
            if (batch->lines > 0)
                batch->text += '\n';
            if (!carry_.isEmpty()) {
                batch->text += carry_;
                carry_.clear();
            }
            batch->text.append(p, brk - p);
            ++batch->lines;
            p = brk + 1;
            if (*brk == '\r') {
                if (p == end)
                    skipLf_ = true;
                else if (*p == '\n')
                    ++p;
            }
        }
    }
    return true;
}

bool HistoryFeed::NextFromQueue(Batch* batch) {
    if (queue_.empty())
        return false;
    *batch = std::move(queue_.front());
    queue_.pop_front();
    // Polls bring a few lines each; several waiting ones go in together.
    while (!queue_.empty() && batch->text.size() + queue_.front().text.size() < batchBytes_) {
        batch->text += '\n';
        batch->text += queue_.front().text;
        batch->lines += queue_.front().lines;
        queue_.pop_front();
    }
    return true;
}

} // namespace kevrola
