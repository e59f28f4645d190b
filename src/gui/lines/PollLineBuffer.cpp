#include "gui/lines/PollLineBuffer.h"

#include "core/LineSplitter.h"
#include "monitor/LocalText.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kevrola {

namespace {

// A read of the log for lines of a poll takes at most this much at a time, so that a search
// through a million of them does not hold them all.
constexpr std::uint64_t ReadBlockBytes = std::uint64_t(1) << 20;

} // namespace

void PollLineBuffer::Show(Batch batch) {
    const qsizetype count = batch.Count();
    shown_.push_back(std::move(batch));
    ends_.push_back(Count() + count);
}

void PollLineBuffer::Show(Lines lines) {
    Show(Batch{std::move(lines), {}});
}

void PollLineBuffer::Show(LogLines lines) {
    Show(Batch{nullptr, std::move(lines)});
}

void PollLineBuffer::Wait(Lines lines) {
    waiting_.push_back(Batch{std::move(lines), {}});
}

void PollLineBuffer::Wait(LogLines lines) {
    waiting_.push_back(Batch{nullptr, std::move(lines)});
}

void PollLineBuffer::ShowWaiting() {
    for (Batch& batch : waiting_)
        Show(std::move(batch));
    waiting_.clear();
}

void PollLineBuffer::WaitAgain() {
    std::vector<Batch> again;
    for (std::vector<Batch>* batches : {&shown_, &waiting_})
        for (Batch& batch : *batches)
            if (batch.lines)
                again.push_back(std::move(batch));
    waiting_ = std::move(again);
    shown_.clear();
    ends_.clear();
    missed_ = false;
}

std::uint64_t PollLineBuffer::LogEnd() const {
    std::uint64_t end = 0;
    for (const std::vector<Batch>* batches : {&shown_, &waiting_})
        for (const Batch& batch : *batches)
            if (!batch.lines)
                end = std::max(end, batch.log.to);
    return end;
}

bool PollLineBuffer::Read(qsizetype from, qsizetype to, qsizetype first,
                          const LineSource::Visitor& visit, const LogReader& read,
                          const QString& missing) const {
    LocalTextDecoder decode;
    std::string scratch;
    // The poll that holds `from`, then on through the polls.
    auto poll = std::size_t(std::upper_bound(ends_.begin(), ends_.end(), from) - ends_.begin());
    for (qsizetype at = from; at < to && poll < shown_.size(); ++poll) {
        const Batch& batch = shown_[poll];
        const qsizetype start = poll == 0 ? 0 : ends_[poll - 1];
        const qsizetype end = std::min(to, ends_[poll]);
        if (!batch.lines) {
            if (!ReadLog(batch.log, at - start, end - start, first + start, visit, read, missing))
                return false;
            at = end;
            continue;
        }
        const LineList& lines = *batch.lines;
        for (qsizetype i = at - start; at < end; ++i, ++at) {
            if (!visit(first + at, decode(lines.Line(std::size_t(i), scratch))))
                return false;
        }
    }
    return true;
}

bool PollLineBuffer::ReadLog(const LogLines& log, qsizetype from, qsizetype to, qsizetype first,
                             const LineSource::Visitor& visit, const LogReader& read,
                             const QString& missing) const {
    LocalTextDecoder decode;
    const auto every = qsizetype(log.every);
    for (qsizetype at = from; at < to;) {
        // From the mark at or before `at`, through as many marks as a block holds.
        auto mark = std::size_t(at / every);
        std::size_t next = mark + 1;
        while (qsizetype(next) * every < to && next < log.marks.size() &&
               log.marks[next] - log.marks[mark] < ReadBlockBytes)
            ++next;
        const std::uint64_t begin = log.marks[mark];
        const std::uint64_t stop = next < log.marks.size() ? log.marks[next] : log.to;
        const QByteArray bytes = read(begin, stop);
        const qsizetype blockEnd = std::min(to, qsizetype(next) * every);
        qsizetype line = qsizetype(mark) * every;
        bool stopped = false;
        LineSplitter splitter;
        auto take = [&](std::uint64_t offset, std::size_t length) {
            if (stopped || line >= blockEnd)
                return;
            if (line >= at) {
                const char* text = bytes.constData() + offset;
                stopped = !visit(first + line, decode(std::string_view(text, length)));
            }
            ++line;
        };
        splitter.Feed(bytes.constData(), std::size_t(bytes.size()), take);
        // A whole block ends at a line end: a last line without one is cut short by a log
        // that changed, and is missing like the lines after it.
        if (stopped)
            return false;
        for (; line < blockEnd; ++line) {
            missed_ = true;
            if (line >= at && !visit(first + line, missing))
                return false;
        }
        at = blockEnd;
    }
    return true;
}

} // namespace kevrola
