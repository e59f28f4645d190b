#pragma once

#include "core/StringList.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <deque>

namespace kevrola {

// The lines of the History tab in the order they belong there: "log.txt" as it
// was when the feed opened it, then the lines each completed poll hands over.
//
// The log is read a slice at a time from the event loop, so a history of
// millions of lines neither holds up the first poll nor freezes the window.
// Polls keep appending to the file while it loads; those lines come through
// Append() instead, so the feed never reads past the size the file had when it
// was opened and shows no line twice.
//
// Lines are split like the status file: CR LF, LF and CR each end a line, a
// last line without a break counts, a break at the very end adds no empty
// line, and a NUL byte ends the text.
class HistoryFeed : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype DefaultBatchBytes = 32 * 1024;
    static constexpr std::chrono::milliseconds DefaultTurnBudget{10};

    explicit HistoryFeed(QObject* parent = nullptr);
    ~HistoryFeed() override;

    // Notes the file's present size. False, with ErrorString() set, when it
    // cannot be opened; the feed then carries only what Append() gives it.
    bool Open(const QString& path);
    QString ErrorString() const { return error_; }

    // Queues one poll's lines behind everything queued or unread before them.
    void Append(const StringList& lines);

    // About how much text one batch carries: the size of a slice of the file,
    // or of the poll lines merged into one batch. A line longer than that still
    // comes whole.
    void SetBatchBytes(qsizetype bytes);
    // How long one turn of the event loop may go on delivering batches before
    // it gives way to the rest of the program.
    void SetTurnBudget(std::chrono::milliseconds budget);

    // From now on delivers everything, in order, through batchReady().
    void Start();

    // The log's start-up content has all been delivered.
    bool LogLoaded() const { return announced_; }
    // Nothing is waiting for delivery.
    bool Idle() const { return announced_ && queue_.empty(); }

signals:
    // `text` holds `lines` lines joined by LF, with no break after the last one
    // (so one empty line and no line differ only in the count).
    void batchReady(const QByteArray& text, qsizetype lines);
    // After the log's last batch, or at once when there is none. Emitted once.
    void logLoaded();

private:
    struct Batch {
        QByteArray text;
        qsizetype lines = 0;
    };

    void Pump();
    void Schedule();
    bool NextFromLog(Batch* batch);
    bool NextFromQueue(Batch* batch);
    void EndLog();

    QFile file_;
    qint64 unread_ = 0;
    QByteArray carry_;       // the start of a line whose break has not been read yet
    bool skipLf_ = false;    // the last slice ended in CR: an LF next belongs to it
    bool logDone_ = false;   // read to its start-up size
    bool announced_ = false; // and logLoaded() emitted
    QString error_;

    std::deque<Batch> queue_;
    qsizetype batchBytes_ = DefaultBatchBytes;
    std::chrono::milliseconds budget_ = DefaultTurnBudget;
    bool started_ = false;
    QTimer pump_;
};

} // namespace kevrola
