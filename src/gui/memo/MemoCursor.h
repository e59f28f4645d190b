#pragma once

#include "gui/memo/MemoLayouts.h"
#include "gui/memo/MemoPosition.h"

#include <algorithm>
#include <utility>

namespace kevrola {

// A memo's caret and the anchor of its selection, and where the keys take
// the caret over the lines as laid out: by character, by row of a wrapped
// line, to the ends of a row and of the text.
class MemoCursor {
public:
    enum class Move {
        NextChar,
        PreviousChar,
        NextRow,
        PreviousRow,
        RowStart,
        RowEnd,
        TextStart,
        TextEnd,
        NextPage,
        PreviousPage
    };

    explicit MemoCursor(MemoLayouts& layouts) : layouts_(layouts) {}

    MemoPosition Anchor() const { return anchor_; }
    MemoPosition Caret() const { return caret_; }
    bool HasSelection() const { return anchor_ != caret_; }
    MemoPosition SelectionStart() const { return std::min(anchor_, caret_); }
    MemoPosition SelectionEnd() const { return std::max(anchor_, caret_); }

    // The caret to `at`, and the anchor with it unless the selection is to
    // grow. Not clamped: `at` is a place that is drawn.
    void Place(MemoPosition at, bool keepAnchor);
    void Select(MemoPosition anchor, MemoPosition caret);
    // Back to the start of the text, as for other lines.
    void Reset();
    // `count` lines came before the first.
    void ShiftDown(qsizetype count);
    // A click or a move across: the next move up or down starts from the
    // caret's x again.
    void ForgetColumn() { preferredX_ = -1; }

    // The nearest place that is drawn.
    MemoPosition Clamp(MemoPosition p);
    MemoPosition TextEnd();
    // Where `move` takes the caret; a page is `pageRows` rows.
    MemoPosition Moved(Move move, int pageRows);
    // The word at `p` as [first, second), or an empty stretch at p between words.
    std::pair<MemoPosition, MemoPosition> WordAt(MemoPosition p);

private:
    MemoPosition NextChar(MemoPosition p, int step);
    MemoPosition Rows(MemoPosition p, int rows);
    MemoPosition RowEdge(MemoPosition p, bool end);
    qreal CaretX(MemoPosition p);

    MemoLayouts& layouts_;
    MemoPosition anchor_;
    MemoPosition caret_;
    // The x that moves up and down keep to, so that a short row on the way
    // does not pull the caret left for good; -1 until the first such move.
    qreal preferredX_ = -1;
};

} // namespace kevrola
