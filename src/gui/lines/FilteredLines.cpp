/*
 * Keeps, in source order, the numbers of the source lines whose text the matcher accepts, and
 * serves them as its own lines. SetNeedle and the source's reset and prepended signals call
 * Restart, which empties the matches and arms a zero-interval single-shot timer. Each Slice then
 * reads chunks within its budget, first down from high_ to the source's end and then up from low_
 * to zero, and reports matches as appended or prepended. Reading a matched line goes back to the
 * source, with neighbouring lines grouped into one read.
 */
#include "gui/lines/FilteredLines.h"

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

namespace kevrola {

namespace {

// Lines per read of the source, small enough to check the clock often.
constexpr qsizetype ChunkLines = 512;

} // namespace

FilteredLines::FilteredLines(LineSource* source, QObject* parent)
    : LineSource(parent), source_(source) {
    slice_.setSingleShot(true);
    slice_.setInterval(0);
    connect(&slice_, &QTimer::timeout, this, &FilteredLines::Slice);
    if (source) {
        connect(source, &LineSource::reset, this, &FilteredLines::Restart);
        connect(source, &LineSource::prepended, this, &FilteredLines::Restart);
        connect(source, &LineSource::restyled, this, &LineSource::restyled);
        // Added lines lie past high_, so waking the idle timer is enough to search them.
        connect(source, &LineSource::appended, this, [this] {
            if (!needle_.isEmpty() && !slice_.isActive()) {
                searching_ = true;
                slice_.start();
            }
        });
    }
}

void FilteredLines::SetNeedle(const QString& needle, bool fromEnd) {
    needle_ = needle;
    matcher_ = TextMatcher(needle);
    fromEnd_ = fromEnd;
    Restart();
}

void FilteredLines::Restart() {
    matches_.clear();
    // Both edges start at one point: with fromEnd every line lies below low_ and is searched
    // upwards, newest first, e.g. 1000 lines give low_ = high_ = 1000; otherwise every line lies
    // past high_.
    const qsizetype count = source_ ? source_->Count() : 0;
    low_ = fromEnd_ ? count : 0;
    high_ = fromEnd_ ? count : 0;
    searching_ = !needle_.isEmpty() && count > 0;
    slice_.stop();
    emit reset();
    if (searching_)
        slice_.start();
    emit progress();
}

void FilteredLines::Slice() {
    if (!source_ || needle_.isEmpty())
        return;
    QElapsedTimer clock;
    clock.start();
    const qint64 budgetNs = std::chrono::nanoseconds(SliceBudget).count();
    bool found = false;
    // Lines added at the end are the newest: they go first.
    while (high_ < source_->Count() && clock.nsecsElapsed() < budgetNs) {
        const qsizetype end = std::min(high_ + ChunkLines, source_->Count());
        const qsizetype before = Count();
        source_->Read(high_, end, [&](qsizetype line, QStringView text) {
            if (matcher_.Matches(text))
                matches_.push_back(line);
            return true;
        });
        high_ = end;
        // Matches found past high_ follow every earlier one, so they are added at the end from
        // index `before`.
        if (Count() > before) {
            found = true;
            emit appended(before);
        }
    }
    std::vector<qsizetype> above;
    while (low_ > 0 && clock.nsecsElapsed() < budgetNs) {
        const qsizetype begin = std::max<qsizetype>(0, low_ - ChunkLines);
        above.clear();
        source_->Read(begin, low_, [&](qsizetype line, QStringView text) {
            if (matcher_.Matches(text))
                above.push_back(line);
            return true;
        });
        low_ = begin;
        if (!above.empty()) {
            // Chunks go upwards, so each chunk's matches come before all those kept; with low_ at
            // 1000 the chunk read is [488, 1000).
            matches_.insert(matches_.begin(), above.begin(), above.end());
            found = true;
            emit prepended(qsizetype(above.size()));
        }
    }
    const bool more = low_ > 0 || high_ < source_->Count();
    if (more)
        slice_.start();
    // Only when matches arrived or the search state flipped, as on the slice that ends the search.
    if (found || searching_ != more) {
        searching_ = more;
        emit progress();
    }
}

qsizetype FilteredLines::SourceLine(qsizetype line) const {
    if (line < 0 || line >= Count())
        return -1;
    return matches_[std::size_t(line)];
}

qsizetype FilteredLines::Count() const {
    return qsizetype(matches_.size());
}

bool FilteredLines::IsBold(qsizetype line) const {
    return source_ && line >= 0 && line < Count() && source_->IsBold(SourceLine(line));
}

QString FilteredLines::LineText(qsizetype line) const {
    return source_ && line >= 0 && line < Count() ? source_->Text(SourceLine(line)) : QString();
}

void FilteredLines::ReadLines(qsizetype from, qsizetype to, const Visitor& visit) const {
    if (!source_)
        return;
    // Runs of neighbouring source lines in one read each.
    qsizetype line = from;
    while (line < to) {
        const qsizetype first = SourceLine(line);
        qsizetype run = 1;
        // The run grows while matches are consecutive source lines: matches 5, 6, 7, 12 give one
        // read of 5 to 7 and one of 12.
        while (line + run < to && SourceLine(line + run) == first + run)
            ++run;
        bool more = true;
        qsizetype at = line;
        source_->Read(first, first + run, [&](qsizetype, QStringView text) {
            more = visit(at++, text);
            return more;
        });
        if (!more)
            return;
        line += run;
    }
}

} // namespace kevrola
