#pragma once

#include "gui/lines/LineSource.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringView>
#include <QTextLayout>
#include <functional>
#include <memory>
#include <unordered_map>

class QWidget;

namespace kevrola {

// One line of a memo as laid out and wrapped for the memo's width.
struct LaidOutLine {
    QTextLayout layout;
    int shown = 0;  // characters of the line in the layout
    int length = 0; // characters of the whole line
    qreal height = 0;
};

// The layouts of a memo's lines, made when a line is first drawn, measured or
// walked through, and kept while they may be needed again soon: laying out is
// what drawing a line costs, and a memo of a million lines lays out only the
// few it shows.
class MemoLayouts {
    Q_DECLARE_TR_FUNCTIONS(kevrola::MemoLayouts)
public:
    // Where a line is cut for the screen; copying still takes it whole.
    static constexpr int MaxShownChars = 4000;

    // Lines take their font and colours from `styleFrom`, and wrap at what
    // `wrapWidth` says when first asked.
    MemoLayouts(const QWidget* styleFrom, std::function<int()> wrapWidth);

    // Drops every layout. Null reads as one empty line, as a fresh memo shows.
    void SetSource(LineSource* source);
    LineSource* Source() const { return source_; }
    qsizetype LineCount() const;

    // Asks for the width again; true when it changed, and all layouts went.
    bool Rewrap();
    LaidOutLine& At(qsizetype line);
    // When lines look different (font, colours, bold) or are other lines.
    void Clear();
    // `count` lines came before the first: each layout moves down with its line.
    void ShiftDown(qsizetype count);
    // Drops layouts that are far from the screen; see the .cpp for how far.
    void Evict(qsizetype top, qsizetype visibleRows, qsizetype lastScreenTop);

private:
    const QWidget* styleFrom_;
    std::function<int()> wrapWidth_;
    QPointer<LineSource> source_;
    int width_ = -1;
    std::unordered_map<qsizetype, std::unique_ptr<LaidOutLine>> laidOut_;
};

// How much of a line is drawn: all of it up to MaxShownChars, never half of a
// surrogate pair.
int ShownLength(QStringView text);

} // namespace kevrola
