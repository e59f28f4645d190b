#include "gui/lines/PollLineBuffer.h"

#include "monitor/LocalText.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kevrola {

void PollLineBuffer::Show(Lines lines) {
    const qsizetype count = qsizetype(lines->Count());
    shown_.push_back(std::move(lines));
    ends_.push_back(Count() + count);
}

void PollLineBuffer::Wait(Lines lines) {
    waiting_.push_back(std::move(lines));
}

void PollLineBuffer::ShowWaiting() {
    for (Lines& lines : waiting_)
        Show(std::move(lines));
    waiting_.clear();
}

void PollLineBuffer::WaitAgain() {
    waiting_.insert(waiting_.begin(), std::make_move_iterator(shown_.begin()),
                    std::make_move_iterator(shown_.end()));
    shown_.clear();
    ends_.clear();
}

bool PollLineBuffer::Read(qsizetype from, qsizetype to, qsizetype first,
                          const LineSource::Visitor& visit) const {
    LocalTextDecoder decode;
    std::string scratch;
    // The poll that holds `from`, then on through the polls.
    auto poll = std::size_t(std::upper_bound(ends_.begin(), ends_.end(), from) - ends_.begin());
    for (qsizetype at = from; at < to && poll < shown_.size(); ++poll) {
        const LineList& lines = *shown_[poll];
        const qsizetype start = poll == 0 ? 0 : ends_[poll - 1];
        for (qsizetype i = at - start; i < qsizetype(lines.Count()) && at < to; ++i, ++at) {
            if (!visit(first + at, decode(lines.Line(std::size_t(i), scratch))))
                return false;
        }
    }
    return true;
}

} // namespace kevrola
