#include "gui/memo/MemoCopy.h"

#include "gui/memo/MemoLayouts.h"

#include <QElapsedTimer>
#include <algorithm>
#include <climits>
#include <utility>

namespace kevrola {

QString ExtractText(const LineSource* source, MemoPosition from, MemoPosition to) {
    QString out;
    if (!source || !(from < to))
        return out;
    source->Read(from.line, to.line + 1, [&](qsizetype line, QStringView text) {
        const int shown = ShownLength(text);
        auto column = [&](int c) { return c >= shown ? int(text.size()) : c; };
        const int start = line == from.line ? column(from.column) : 0;
        const int end = line == to.line ? column(to.column) : int(text.size());
        if (line > from.line)
            out += QLatin1Char('\n');
        if (end > start)
            out += text.mid(start, end - start);
        return true;
    });
    return out;
}

MemoCopyJob::MemoCopyJob(const LineSource* source, MemoPosition from, MemoPosition to,
                         QObject* parent)
    : QObject(parent), source_(source), from_(from), to_(to), next_(from.line) {
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &MemoCopyJob::Slice);
    timer_.start();
}

void MemoCopyJob::Slice() {
    // Lines are read in blocks of this many, as a log is read a block at a
    // time, and a turn stops after the block that passes the budget: 8 ms
    // leaves the rest of a 60 Hz frame to drawing and input.
    constexpr qsizetype LinesPerRead = 2000;
    constexpr qint64 BudgetMs = 8;
    QElapsedTimer clock;
    clock.start();
    while (next_ <= to_.line && clock.elapsed() < BudgetMs) {
        const qsizetype end = std::min(next_ + LinesPerRead, to_.line + 1);
        const MemoPosition from = next_ == from_.line ? from_ : MemoPosition{next_, 0};
        const MemoPosition to = end - 1 == to_.line ? to_ : MemoPosition{end - 1, INT_MAX};
        if (next_ > from_.line)
            text_ += QLatin1Char('\n');
        text_ += ExtractText(source_, from, to);
        next_ = end;
    }
    if (next_ <= to_.line) {
        timer_.start();
        return;
    }
    // Last: whoever hears this may delete the job.
    emit finished(std::move(text_));
}

} // namespace kevrola
