#pragma once

#include "core/LineList.h"
#include "gui/lines/LineSource.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kevrola {

// The lines of the polls completed while the History tab is open. A poll's
// lines wait while the log ahead of them is being indexed, and are shown once
// it is, so that the tab only ever grows at its end.
//
// A poll's lines are kept as the poll handed them over, shared and never
// copied; or, when there are many and "log.txt" took them, not kept at all:
// only where every few of them begin in the log, and they are read back from
// there as they are drawn. A first poll of a million users then costs the tab
// 125 KB, not the names behind a million lines.
class PollLineBuffer {
public:
    using Lines = std::shared_ptr<const LineList>;
    // Lines of the log: `count` of them from byte `from` to `to`, where every
    // `every`-th of them begins at `marks`.
    struct LogLines {
        std::uint64_t from = 0;
        std::uint64_t to = 0;
        qsizetype count = 0;
        std::size_t every = 1;
        std::vector<std::uint64_t> marks;
    };
    // Bytes [from, to) of the log, fewer where it has become shorter.
    using LogReader = std::function<QByteArray(std::uint64_t from, std::uint64_t to)>;

    // Shown behind the lines shown so far.
    void Show(Lines lines);
    void Show(LogLines lines);
    // Kept back until ShowWaiting().
    void Wait(Lines lines);
    void Wait(LogLines lines);
    void ShowWaiting();
    // The log ahead of them is indexed anew: every poll waits again, in the
    // order it came, but those read from the log, which is no longer the one
    // they were read from; they are dropped.
    void WaitAgain();

    bool AnyWaiting() const { return !waiting_.empty(); }
    // Lines shown.
    qsizetype Count() const { return ends_.empty() ? 0 : ends_.back(); }

    // Shown lines [from, to), counted from the first poll's first, decoded
    // from the local encoding; `visit` gets each as line `first + i`. Lines of
    // the log come through `read`; `missing` is their text where the log no
    // longer has them. False once `visit` has said to stop.
    bool Read(qsizetype from, qsizetype to, qsizetype first, const LineSource::Visitor& visit,
              const LogReader& read, const QString& missing) const;
    // Some line read from the log was no longer there.
    bool MissedLines() const { return missed_; }
    // Where the last of the lines read from the log end in it; 0 without any.
    std::uint64_t LogEnd() const;

private:
    struct Batch {
        Lines lines; // or, when null, `log`
        LogLines log;
        qsizetype Count() const { return lines ? qsizetype(lines->Count()) : log.count; }
    };
    void Show(Batch batch);
    // Lines [from, to) of one batch read from the log.
    bool ReadLog(const LogLines& log, qsizetype from, qsizetype to, qsizetype first,
                 const LineSource::Visitor& visit, const LogReader& read,
                 const QString& missing) const;

    std::vector<Batch> waiting_;
    std::vector<Batch> shown_;
    std::vector<qsizetype> ends_; // lines of shown_[0..i], summed
    mutable bool missed_ = false;
};

} // namespace kevrola
