/*
 * Moves a caret and anchor over laid-out memo lines, each of which may wrap into several rows and
 * of which only the first `shown` characters count. Moved() works out a new caret from the current
 * one, clamped first, without placing it; Place() or Select() then set it. Vertical moves keep a
 * preferred x across calls, so passing a short row does not pull the caret left; any other move
 * forgets it.
 */
#include "gui/memo/MemoCursor.h"

#include <QTextBoundaryFinder>

namespace kevrola {

void MemoCursor::Place(MemoPosition at, bool keepAnchor) {
    caret_ = at;
    // Without keepAnchor the selection collapses to the caret.
    if (!keepAnchor)
        anchor_ = at;
}

void MemoCursor::Select(MemoPosition anchor, MemoPosition caret) {
    anchor_ = anchor;
    caret_ = caret;
}

void MemoCursor::Reset() {
    anchor_ = caret_ = MemoPosition{};
    preferredX_ = -1;
}

// Both ends move `count` whole lines; columns stay as they are.
void MemoCursor::ShiftDown(qsizetype count) {
    anchor_.line += count;
    caret_.line += count;
}

MemoPosition MemoCursor::Clamp(MemoPosition p) {
    const qsizetype count = layouts_.LineCount();
    if (count == 0)
        return MemoPosition{};
    p.line = std::clamp<qsizetype>(p.line, 0, count - 1);
    // A column past the shown text is pulled back to its end: column 200 on a line showing 80
    // becomes 80.
    p.column = std::clamp(p.column, 0, layouts_.At(p.line).shown);
    return p;
}

MemoPosition MemoCursor::TextEnd() {
    const qsizetype count = layouts_.LineCount();
    if (count == 0)
        return MemoPosition{};
    return MemoPosition{count - 1, layouts_.At(count - 1).shown};
}

MemoPosition MemoCursor::Moved(Move move, int pageRows) {
    const MemoPosition at = Clamp(caret_);
    const bool vertical = move == Move::NextRow || move == Move::PreviousRow ||
                          move == Move::NextPage || move == Move::PreviousPage;
    if (!vertical)
        preferredX_ = -1;
    switch (move) {
    case Move::NextChar:
        return NextChar(at, 1);
    case Move::PreviousChar:
        return NextChar(at, -1);
    case Move::NextRow:
        return Rows(at, 1);
    case Move::PreviousRow:
        return Rows(at, -1);
    case Move::RowStart:
        return RowEdge(at, false);
    case Move::RowEnd:
        return RowEdge(at, true);
    case Move::TextStart:
        return MemoPosition{};
    case Move::TextEnd:
        return TextEnd();
    case Move::NextPage:
        return Rows(at, pageRows);
    case Move::PreviousPage:
        return Rows(at, -pageRows);
    }
    return at;
}

MemoPosition MemoCursor::NextChar(MemoPosition p, int step) {
    const LaidOutLine& laid = layouts_.At(p.line);
    if (step > 0) {
        if (p.column < laid.shown)
            return MemoPosition{p.line,
                                std::min(laid.layout.nextCursorPosition(p.column), laid.shown)};
        if (p.line + 1 < layouts_.LineCount())
            return MemoPosition{p.line + 1, 0};
        return p;
    }
    if (p.column > 0)
        return MemoPosition{p.line, laid.layout.previousCursorPosition(p.column)};
    // At a line's start, stepping back goes to the end of the previous line's shown text.
    if (p.line > 0)
        return MemoPosition{p.line - 1, layouts_.At(p.line - 1).shown};
    return p;
}

qreal MemoCursor::CaretX(MemoPosition p) {
    const QTextLayout& layout = layouts_.At(p.line).layout;
    const QTextLine row = layout.lineForTextPosition(p.column);
    return row.isValid() ? row.cursorToX(p.column) : 0;
}

MemoPosition MemoCursor::Rows(MemoPosition p, int rows) {
    if (preferredX_ < 0)
        preferredX_ = CaretX(p);
    qsizetype line = p.line;
    const LaidOutLine* laid = &layouts_.At(line);
    QTextLine row = laid->layout.lineForTextPosition(p.column);
    // Rows count from the caret's row. Example: caret on row 1, rows -3 gives target -2; the loop
    // adds the previous line's row count, 4, giving its row 2.
    int target = (row.isValid() ? row.lineNumber() : laid->layout.lineCount() - 1) + rows;
    while (target < 0) {
        if (line == 0)
            return MemoPosition{};
        laid = &layouts_.At(--line);
        target += laid->layout.lineCount();
    }
    while (target >= laid->layout.lineCount()) {
        // Running past the last line's last row lands at the text's very end, as running before
        // the first lands at its start.
        if (line == layouts_.LineCount() - 1)
            return TextEnd();
        target -= laid->layout.lineCount();
        laid = &layouts_.At(++line);
    }
    const QTextLine goal = laid->layout.lineAt(target);
    int column = goal.xToCursor(preferredX_);
    // The end of a wrapped row is the start of the next one; stay on this.
    if (target < laid->layout.lineCount() - 1 && column >= goal.textStart() + goal.textLength() &&
        column > goal.textStart())
        column = goal.textStart() + goal.textLength() - 1;
    return MemoPosition{line, std::clamp(column, 0, laid->shown)};
}

MemoPosition MemoCursor::RowEdge(MemoPosition p, bool end) {
    const LaidOutLine& laid = layouts_.At(p.line);
    const QTextLine row = laid.layout.lineForTextPosition(p.column);
    if (!row.isValid())
        return p;
    if (!end)
        return MemoPosition{p.line, row.textStart()};
    int column = row.textStart() + row.textLength();
    // On a wrapped row the end column is the next row's start, so it is stepped back one to stay
    // on this row; the last row keeps its true end.
    if (row.lineNumber() < laid.layout.lineCount() - 1 && column > row.textStart())
        --column;
    return MemoPosition{p.line, std::min(column, laid.shown)};
}

std::pair<MemoPosition, MemoPosition> MemoCursor::WordAt(MemoPosition p) {
    const LaidOutLine& laid = layouts_.At(p.line);
    const QString text = laid.layout.text().left(laid.shown);
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    words.setPosition(p.column);
    // Past the shown text the word ends at the column; toNextBoundary gives -1 when no boundary
    // follows, which the return turns into the shown end.
    const int end = p.column < laid.shown ? int(words.toNextBoundary()) : p.column;
    words.setPosition(p.column);
    const int start = words.isAtBoundary() ? p.column : int(words.toPreviousBoundary());
    return {MemoPosition{p.line, std::max(start, 0)},
            MemoPosition{p.line, end < 0 ? laid.shown : end}};
}

} // namespace kevrola
