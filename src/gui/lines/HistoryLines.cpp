#include "gui/lines/HistoryLines.h"

#include "core/HistoryLog.h"
#include "monitor/DataFolder.h"
#include "monitor/LocalText.h"

#include <QFileInfo>
#include <QMetaObject>
#include <algorithm>
#include <utility>

namespace kevrola {

namespace {

constexpr std::uint64_t ReadBlockBytes = std::uint64_t(1) << 20;

LogIndexer::Options& DefaultOptions() {
    static LogIndexer::Options options;
    return options;
}

} // namespace

HistoryLines::HistoryLines(QObject* parent) : LineSource(parent), options_(DefaultOptions()) {}

void HistoryLines::SetDefaultIndexOptions(LogIndexer::Options options) {
    DefaultOptions() = options;
}

HistoryLines::~HistoryLines() {
    // Before anything the worker reports to goes.
    indexer_.reset();
}

bool HistoryLines::Open(const QString& path) {
    indexer_.reset();
    ++generation_;
    path_ = path;
    file_.close();
    index_.Clear();
    error_.clear();
    leadLine_.clear();
    identity_ = LogIdentity();
    const QFileInfo info(path);
    if (!info.exists()) {
        // Nothing logged yet; polls make the file.
        openedSize_ = 0;
        emit reset();
        return true;
    }
    file_.setFileName(path);
    // A FIFO or a device would block the reader or never end: only a regular file is opened,
    // never through a link, and never waiting (a folder says why in Qt's words).
    QString why;
    if (info.isDir()
            ? !file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)
            : !DataFolder::OpenRegular(path, FileAccess::Read, file_, &why, QIODevice::Unbuffered))
        error_ = tr("Cannot open file %1: %2").arg(path, info.isDir() ? file_.errorString() : why);
    if (!error_.isEmpty()) {
        file_.close();
        leadLine_ = error_ + tr("; the History tab shows only this session's lines.");
        openedSize_ = 0;
        emit reset();
        return false;
    }
    openedSize_ = file_.size();
    StartIndex(openedSize_);
    emit reset();
    return true;
}

void HistoryLines::StartIndex(qint64 limit) {
    const quint64 generation = generation_;
    indexer_ = std::make_unique<LogIndexer>(
        path_, limit, options_, [this, generation](std::unique_ptr<LogIndexer::Batch> batch) {
            std::shared_ptr<const LogIndexer::Batch> shared(std::move(batch));
            QMetaObject::invokeMethod(
                this,
                [this, generation, shared] {
                    if (generation == generation_)
                        TakeBatch(*shared);
                },
                Qt::QueuedConnection);
        });
    indexer_->Start();
}

void HistoryLines::TakeBatch(const LogIndexer::Batch& batch) {
    const qsizetype before = Count();
    for (const std::uint64_t start : batch.starts)
        index_.Add(start);
    index_.SetEnd(batch.end);
    if (!batch.done) {
        if (Count() > before)
            emit appended(before);
        return;
    }
    indexer_.reset();
    identity_ = LogIdentity(openedSize_, batch);
    if (batch.nulAt >= 0)
        logNote_ = tr("A NUL byte at offset %1 of %2 ends its text; the %3 bytes from there on are "
                      "not shown.")
                       .arg(batch.nulAt)
                       .arg(path_)
                       .arg(openedSize_ - batch.nulAt);
    else if (!batch.error.isEmpty())
        logNote_ =
            tr("%1 could not be read past byte %2: %3").arg(path_).arg(batch.read).arg(batch.error);
    else
        logNote_.clear();
    noteLines_ = logNote_.isEmpty() ? 0 : 1;
    polls_.ShowWaiting();
    if (Count() > before)
        emit appended(before);
    emit indexed();
}

void HistoryLines::Append(const std::shared_ptr<const PollLines>& poll) {
    if (!poll)
        return;
    if (!poll->written || poll->linesAt < 0 || qsizetype(poll->lines.Count()) <= KeptLines ||
        !error_.isEmpty()) {
        // Shared with the rest of the poll's: those queued earlier it has shown already.
        Append(std::shared_ptr<const LineList>(poll, &poll->lines), poll->writtenAt);
        return;
    }
    if (Indexed())
        Check(poll->writtenAt);
    PollLineBuffer::LogLines lines;
    lines.from = std::uint64_t(poll->linesAt);
    lines.to = std::uint64_t(poll->linesEnd);
    lines.count = qsizetype(poll->lines.Count());
    lines.every = HistoryLog::MarkEvery;
    lines.marks = poll->marks;
    if (!Indexed()) {
        polls_.Wait(std::move(lines));
        return;
    }
    const qsizetype before = Count();
    polls_.Show(std::move(lines));
    emit appended(before);
}

void HistoryLines::Append(const StringList& lines, qint64 writtenAt) {
    Append(std::make_shared<const LineList>(lines), writtenAt);
}

void HistoryLines::Append(std::shared_ptr<const LineList> shared, qint64 writtenAt) {
    if (Indexed())
        Check(writtenAt);
    if (!shared || shared->Empty())
        return;
    if (!Indexed()) {
        polls_.Wait(std::move(shared));
        return;
    }
    const qsizetype before = Count();
    polls_.Show(std::move(shared));
    emit appended(before);
}

void HistoryLines::Check(qint64 writtenAt) {
    if (path_.isEmpty() || !error_.isEmpty())
        return;
    if (!QFileInfo::exists(path_)) {
        // What was read can still be shown from the open file; say why it is
        // not there to look at any more.
        if (!vanished_) {
            vanished_ = true;
            leadLine_ = tr("%1 is gone; its lines are shown as they were read.").arg(path_);
            emit reset();
        }
        return;
    }
    // The polls' lines read back from the file are in it too, after the part indexed.
    if (!vanished_ && identity_.StillAt(path_) &&
        QFileInfo(path_).size() >= qint64(polls_.LogEnd()))
        return;
    vanished_ = false;
    Reindex(writtenAt);
}

void HistoryLines::Reindex(qint64 limit) {
    indexer_.reset();
    ++generation_;
    // The polls' lines wait for the new index, to follow it as before.
    polls_.WaitAgain();
    index_.Clear();
    logNote_.clear();
    noteLines_ = 0;
    identity_ = LogIdentity();
    file_.close();
    file_.setFileName(path_);
    leadLine_ =
        tr("%1 changed on disk while the program ran; it is read again from its start.").arg(path_);
    QString why;
    if (!DataFolder::OpenRegular(path_, FileAccess::Read, file_, &why, QIODevice::Unbuffered)) {
        leadLine_ = tr("%1 changed on disk while the program ran and cannot be read again: %2")
                        .arg(path_, why);
        openedSize_ = 0;
        emit reset();
        // No index to wait for.
        LogIndexer::Batch none;
        none.done = true;
        TakeBatch(none);
        return;
    }
    const qint64 size = file_.size();
    openedSize_ = limit >= 0 ? std::min(limit, size) : size;
    StartIndex(openedSize_);
    emit reset();
}

void HistoryLines::CheckSoon() const {
    // Called while lines are read for the screen: look at the file once that
    // is over.
    if (checkQueued_)
        return;
    checkQueued_ = true;
    auto* self = const_cast<HistoryLines*>(this);
    QMetaObject::invokeMethod(
        self,
        [self] {
            self->checkQueued_ = false;
            if (self->Indexed())
                self->Check(-1);
        },
        Qt::QueuedConnection);
}

qsizetype HistoryLines::Count() const {
    return 1 + qsizetype(index_.Count()) + noteLines_ + polls_.Count();
}

QString HistoryLines::LineText(qsizetype line) const {
    QString text;
    ReadLines(line, line + 1, [&](qsizetype, QStringView t) {
        text = t.toString();
        return false;
    });
    return text;
}

void HistoryLines::ReadLines(qsizetype from, qsizetype to, const Visitor& visit) const {
    qsizetype line = from;
    if (line == 0) {
        if (!visit(0, leadLine_))
            return;
        ++line;
    }
    const qsizetype logEnd = 1 + qsizetype(index_.Count());
    if (line < logEnd && line < to) {
        if (!ReadLog(line - 1, std::min(to, logEnd) - 1, visit))
            return;
        line = std::min(to, logEnd);
    }
    const qsizetype notesEnd = logEnd + noteLines_;
    if (line < notesEnd && line < to) {
        if (!visit(line, logNote_))
            return;
        ++line;
    }
    if (line < to) {
        polls_.Read(
            line - notesEnd, to - notesEnd, notesEnd, visit,
            [this](std::uint64_t from, std::uint64_t upto) { return ReadBytes(from, upto); },
            tr("[this line is no longer in %1]").arg(path_));
        if (polls_.MissedLines())
            CheckSoon();
    }
}

QByteArray HistoryLines::ReadBytes(std::uint64_t from, std::uint64_t to) const {
    // A log that was missing when opened was made since by the polls that wrote these lines;
    // it is opened as every file of the data folder is (no link, no FIFO to block the read).
    if (!file_.isOpen() && !path_.isEmpty()) {
        QString why;
        if (!DataFolder::OpenRegular(path_, FileAccess::Read, file_, &why, QIODevice::Unbuffered))
            file_.close();
    }
    if (!file_.isOpen() || to <= from || !file_.seek(qint64(from)))
        return QByteArray();
    return file_.read(qint64(to - from));
}

bool HistoryLines::ReadLog(qsizetype from, qsizetype to, const Visitor& visit) const {
    LocalTextDecoder decode;
    qsizetype line = from;
    while (line < to) {
        // Neighbouring lines in one read, up to a block's worth.
        const std::uint64_t start = index_.Start(std::size_t(line));
        qsizetype end = line + 1;
        while (end < to && index_.End(std::size_t(end)) - start <= ReadBlockBytes)
            ++end;
        const quint64 stop =
            std::min(index_.End(std::size_t(end - 1)), start + std::uint64_t(MaxLineBytes));
        QByteArray bytes;
        if (file_.isOpen() && file_.seek(qint64(start)))
            bytes = file_.read(qint64(stop - start));
        for (qsizetype i = line; i < end; ++i) {
            const std::uint64_t begin = index_.Start(std::size_t(i)) - start;
            const std::uint64_t upto = index_.End(std::size_t(i)) - start;
            QString cut;
            QStringView text;
            if (upto <= std::uint64_t(bytes.size())) {
                const char* at = bytes.constData() + begin;
                text =
                    decode(std::string_view(at, LengthWithoutBreak(at, std::size_t(upto - begin))));
            } else if (end == line + 1 && upto - begin > std::uint64_t(MaxLineBytes) &&
                       bytes.size() == MaxLineBytes) {
                text = cut =
                    LocalText(std::string_view(bytes.constData(), std::size_t(bytes.size()))) +
                    tr(" [cut at %1 bytes of %2; the file holds the whole line]")
                        .arg(MaxLineBytes)
                        .arg(upto - begin);
            } else {
                // The file is shorter than when it was read: no bytes from
                // beyond its end, and a look at what happened to it.
                text = cut = tr("[this line is no longer in %1]").arg(path_);
                CheckSoon();
            }
            if (!visit(i + 1, text))
                return false;
        }
        line = end;
    }
    return true;
}

} // namespace kevrola
