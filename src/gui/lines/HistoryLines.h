#pragma once

#include "core/LineIndex.h"
#include "core/StringList.h"
#include "gui/lines/LineSource.h"
#include "gui/lines/LogIdentity.h"
#include "gui/lines/LogIndexer.h"
#include "gui/lines/PollLineBuffer.h"
#include "monitor/PollLines.h"

#include <QFile>
#include <QString>
#include <memory>

namespace kevrola {

// The History tab's lines in the order they belong there: one line ahead of
// the log (the memo's designed empty line, or what went wrong with the log),
// "log.txt" as it was when opened, then the lines of each completed poll,
// once each.
//
// The log is not held in memory. A worker reads it once and keeps where each
// line starts; a line's text is read from the file when it is drawn, copied or
// searched. The tab is usable at once, and the log's lines appear as the index
// grows. Polls that complete meanwhile wait here and follow the log once it is
// all indexed, so lines are only ever added at the end.
//
// Polls keep appending to the file; those lines come through Append() and are
// not indexed with the log, so none shows twice. A poll's few lines are kept as
// it handed them over; many, once the file has them, are read back from where
// the poll wrote them. When the file on disk is no longer the one indexed
// (replaced, cut short, removed and made anew), it is indexed again from its
// start; the kept polls' lines stay, those read back go with the old file.
class HistoryLines : public LineSource {
    Q_OBJECT
public:
    // A longer line is read only this far; the file itself keeps it whole.
    static constexpr qint64 MaxLineBytes = qint64(16) << 20;

    explicit HistoryLines(QObject* parent = nullptr);
    ~HistoryLines() override;

    // Notes the file's present size and starts indexing it. A missing file is
    // an empty log. False, with ErrorString() set, when the file is there but
    // cannot be read; the first line then says so and only polls add lines.
    bool Open(const QString& path);
    QString ErrorString() const { return error_; }

    // A poll of more lines than this that "log.txt" took has them read back from
    // there rather than kept.
    static constexpr qsizetype KeptLines = 1024;

    // One completed poll's lines, as the poll cycle hands them over.
    void Append(const std::shared_ptr<const PollLines>& poll);
    // One completed poll's lines, kept. `writtenAt` is where the log took them, -1
    // when it took none: should the file have changed under the index, it is
    // indexed again only up to there, since the rest is these lines.
    void Append(std::shared_ptr<const LineList> lines, qint64 writtenAt = -1);
    // The same with a copy of the lines.
    void Append(const StringList& lines, qint64 writtenAt = -1);

    // The log's lines are all indexed; polls no longer wait.
    bool Indexed() const { return !indexer_; }
    bool Idle() const { return Indexed() && !polls_.AnyWaiting(); }
    qsizetype LogLines() const { return qsizetype(index_.Count()); }
    std::size_t IndexBytes() const { return index_.MemoryBytes(); }

    // How the log is read from the next Open() on: tests read it in small
    // slices with a rest between them, to watch the index grow.
    void SetIndexOptions(LogIndexer::Options options) { options_ = options; }
    // The same for sources made from now on, for tests that cannot reach a
    // source before it opens its log.
    static void SetDefaultIndexOptions(LogIndexer::Options options);

    qsizetype Count() const override;

signals:
    // The index is complete (again).
    void indexed();

protected:
    QString LineText(qsizetype line) const override;
    void ReadLines(qsizetype from, qsizetype to, const Visitor& visit) const override;

private:
    void StartIndex(qint64 limit);
    void TakeBatch(const LogIndexer::Batch& batch);
    void Reindex(qint64 limit);
    // Log lines [from, to), counted from the log's first; false once `visit`
    // has said to stop.
    bool ReadLog(qsizetype from, qsizetype to, const Visitor& visit) const;
    void Check(qint64 writtenAt);
    // Bytes [from, to) of the log as the index knows it, for the lines of polls read back.
    QByteArray ReadBytes(std::uint64_t from, std::uint64_t to) const;
    void CheckSoon() const;

    QString path_;
    // The line ahead of the log's: empty, or why the log is not shown as it is.
    QString leadLine_;
    QString error_;
    mutable QFile file_;
    qint64 openedSize_ = 0;
    LineIndex index_;
    QString logNote_; // after the log's lines, when it could not be read whole
    qsizetype noteLines_ = 0;

    LogIndexer::Options options_;
    std::unique_ptr<LogIndexer> indexer_;
    quint64 generation_ = 0;
    LogIdentity identity_;

    PollLineBuffer polls_;
    bool vanished_ = false;
    mutable bool checkQueued_ = false;
};

} // namespace kevrola
