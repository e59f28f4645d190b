#pragma once

#include "core/LineList.h"
#include "gui/lines/LineSource.h"

#include <QtGlobal>
#include <memory>
#include <vector>

namespace kevrola {

// The lines of the polls completed while the History tab is open, as the
// polls handed them over: shared with the poll, never copied. A poll's lines
// wait while the log ahead of them is being indexed, and are shown once it
// is, so that the tab only ever grows at its end.
class PollLineBuffer {
public:
    using Lines = std::shared_ptr<const LineList>;

    // Shown behind the lines shown so far.
    void Show(Lines lines);
    // Kept back until ShowWaiting().
    void Wait(Lines lines);
    void ShowWaiting();
    // The log ahead of them is indexed anew: every poll waits again, in the
    // order it came.
    void WaitAgain();

    bool AnyWaiting() const { return !waiting_.empty(); }
    // Lines shown.
    qsizetype Count() const { return ends_.empty() ? 0 : ends_.back(); }

    // Shown lines [from, to), counted from the first poll's first, decoded
    // from the local encoding; `visit` gets each as line `first + i`. False
    // once `visit` has said to stop.
    bool Read(qsizetype from, qsizetype to, qsizetype first,
              const LineSource::Visitor& visit) const;

private:
    std::vector<Lines> waiting_;
    std::vector<Lines> shown_;
    std::vector<qsizetype> ends_; // lines of shown_[0..i], summed
};

} // namespace kevrola
