#pragma once

#include "gui/lines/LineSource.h"
#include "gui/lines/TextMatcher.h"

#include <QPointer>
#include <QTimer>
#include <chrono>
#include <deque>

namespace kevrola {

// The lines of another source that contain a text, ignoring case (with
// Unicode case folding where Qt has it). The search runs a slice at a time on
// the event loop, so results show as they come, the window keeps answering,
// and a new text simply starts it anew. It goes on with lines the source adds.
class FilteredLines : public LineSource {
    Q_OBJECT
public:
    // How long one slice may search before it lets the event loop run.
    static constexpr std::chrono::milliseconds SliceBudget{4};

    explicit FilteredLines(LineSource* source, QObject* parent = nullptr);

    // Searches anew for `needle`. From the last line up when `fromEnd`, so a
    // view that keeps its end in sight gets its newest matches first.
    void SetNeedle(const QString& needle, bool fromEnd);
    QString Needle() const { return needle_; }
    bool Searching() const { return searching_; }
    LineSource* Base() const { return source_; }

    // The source's line shown as `line` here.
    qsizetype SourceLine(qsizetype line) const;

    qsizetype Count() const override;
    bool IsBold(qsizetype line) const override;

signals:
    // Matches were found, or the search has ended.
    void progress();

protected:
    QString LineText(qsizetype line) const override;
    void ReadLines(qsizetype from, qsizetype to, const Visitor& visit) const override;

private:
    void Restart();
    void Slice();

    QPointer<LineSource> source_;
    QString needle_;
    TextMatcher matcher_;
    bool fromEnd_ = false;
    bool searching_ = false;
    std::deque<qsizetype> matches_; // source lines, in order
    qsizetype low_ = 0;             // [0, low_) is still to be searched, upwards
    qsizetype high_ = 0;            // and [high_, the source's end), downwards
    QTimer slice_;
};

} // namespace kevrola
