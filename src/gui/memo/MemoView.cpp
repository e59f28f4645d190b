/*
 * Draws a read-only, wrapped, line-scrolled view of a line source and handles its selection,
 * copying, scrolling and caret. Layouts are made lazily by MemoLayouts and caret moves are worked
 * out by MemoCursor; this widget keeps the scroll state (top_, topRow_, maxTop_) and the
 * follow-the-end flags. Source signals and widget events only mark state dirty and request a
 * repaint, and Settle() then brings width, scroll range and top line up to date before anything
 * draws or maps a point. Every routine that draws, hit-tests or scrolls walks the on-screen lines
 * through VisitVisibleLines, so only those lines, plus the last screenful for the range, are ever
 * laid out.
 */
#include "gui/memo/MemoView.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleHints>
#include <algorithm>
#include <climits>
#include <optional>

namespace kevrola {

// layouts_ is built before cursor_ (header order), which holds a reference to it; the width
// callback asks the viewport each time, so Rewrap() sees resizes.
MemoView::MemoView(QWidget* parent)
    : QAbstractScrollArea(parent), layouts_(this, [this] { return TextWidth(); }),
      cursor_(layouts_) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    // top_ counts lines, so one bar step is one line; the range stays empty until the first
    // Settle().
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setRange(0, 0);
}

MemoView::~MemoView() = default;

void MemoView::SetSource(LineSource* source) {
    // The old source's signals are cut so a replaced source can no longer reset or shift this
    // view.
    if (LineSource* old = layouts_.Source())
        disconnect(old, nullptr, this, nullptr);
    layouts_.SetSource(source);
    if (source) {
        connect(source, &LineSource::reset, this, &MemoView::SourceReset);
        connect(source, &LineSource::appended, this, &MemoView::SourceAppended);
        connect(source, &LineSource::prepended, this, &MemoView::SourcePrepended);
        connect(source, &LineSource::restyled, this, &MemoView::SourceRestyled);
        // A destroyed source resets the view, which then reads as the one empty line that a null
        // source gives.
        connect(source, &QObject::destroyed, this, &MemoView::SourceReset);
    }
    SourceReset();
}

qsizetype MemoView::LineCount() const {
    return layouts_.LineCount();
}

void MemoView::SetFollowEnd(bool follow) {
    followEnd_ = follow;
    following_ = follow;
    pinToEnd_ = follow;
    RequestRepaint();
}

void MemoView::RequestRepaint() {
    viewport()->update();
}

// Any copy still running read the old lines, so it goes first; the cursor and top return to the
// start, or the end is owed again when following.
void MemoView::SourceReset() {
    CancelCopy();
    layouts_.Clear();
    cursor_.Reset();
    top_ = 0;
    topRow_ = 0;
    following_ = followEnd_;
    pinToEnd_ = followEnd_;
    rangeDirty_ = true;
    RequestRepaint();
}

void MemoView::SourceRestyled() {
    // A bold line may wrap differently: laid out anew, the top line and the
    // selection kept.
    layouts_.Clear();
    rangeDirty_ = true;
    RequestRepaint();
}

void MemoView::SourceAppended(qsizetype) {
    rangeDirty_ = true;
    if (following_)
        pinToEnd_ = true;
    RequestRepaint();
}

// Only when lines were already there do the top and cursor move; a memo that was empty keeps its
// top at 0.
void MemoView::SourcePrepended(qsizetype count) {
    // The lines on screen stay on screen: everything moves down with them.
    layouts_.ShiftDown(count);
    if (LineCount() > count) {
        top_ += count;
        cursor_.ShiftDown(count);
    }
    // The copy job's from/to are now off by `count`, so it is dropped rather than finishing with
    // the wrong lines.
    CancelCopy();
    rangeDirty_ = true;
    if (following_)
        pinToEnd_ = true;
    RequestRepaint();
}

int MemoView::TextWidth() const {
    return std::max(1, viewport()->width() - 2 * Margin);
}

// Order matters: a width change invalidates every height, so it dirties the range before maxTop_
// is computed, and the owed pin and the clamps need that new maxTop_. topRow_ is dropped when the
// top line now has fewer rows than it, e.g. after a wider rewrap.
void MemoView::Settle() {
    if (layouts_.Rewrap())
        rangeDirty_ = true;
    if (rangeDirty_) {
        maxTop_ = ComputeMaxTop();
        rangeDirty_ = false;
    }
    if (pinToEnd_) {
        top_ = maxTop_;
        topRow_ = 0;
        pinToEnd_ = false;
    }
    if (top_ > maxTop_) {
        top_ = maxTop_;
        topRow_ = 0;
    }
    if (top_ < 0)
        top_ = 0;
    if (topRow_ > 0 && (top_ >= LineCount() || topRow_ >= layouts_.At(top_).layout.lineCount()))
        topRow_ = 0;
    UpdateScrollBar();
}

qsizetype MemoView::ComputeMaxTop() {
    // As far down as the last line at the bottom of the viewport; that costs
    // the layout of the last screenful, not of the text.
    const qsizetype count = LineCount();
    if (count == 0)
        return 0;
    const qreal room = viewport()->height() - 2 * Margin;
    qreal height = 0;
    qsizetype line = count - 1;
    for (; line >= 0; --line) {
        height += layouts_.At(line).height;
        if (height > room)
            break;
    }
    if (line < 0)
        return 0;
    return line == count - 1 ? line : line + 1;
}

// Rows of the widget's font; bold or wrapped lines make it a rough count. Example: 208 px high
// gives 200 px of room, and a spacing of 20 gives 10.
int MemoView::VisibleRows() {
    const int spacing = std::max(1, fontMetrics().lineSpacing());
    return std::max(1, (viewport()->height() - 2 * Margin) / spacing);
}

void MemoView::UpdateScrollBar() {
    // Signals held back: setting the bar from here must not look like the
    // user scrolling.
    QScrollBar* bar = verticalScrollBar();
    const QSignalBlocker block(bar);
    // The bar holds ints, so very long sources cap at INT_MAX.
    bar->setRange(0, int(std::min<qsizetype>(maxTop_, INT_MAX)));
    bar->setPageStep(VisibleRows());
    bar->setValue(int(std::min<qsizetype>(top_, INT_MAX)));
}

// Following is worked out again from where the top lands: scrolling back down to maxTop_ resumes
// following, scrolling up stops it.
void MemoView::SetTop(qsizetype line, int row) {
    top_ = std::clamp<qsizetype>(line, 0, maxTop_);
    topRow_ = std::max(row, 0);
    pinToEnd_ = false;
    following_ = followEnd_ && top_ >= maxTop_;
    UpdateScrollBar();
    viewport()->update();
}

// Called when the user moves the bar; the check skips values that match top_ already, so a bar set
// by UpdateScrollBar does not call SetTop again.
void MemoView::scrollContentsBy(int, int) {
    const qsizetype value = verticalScrollBar()->value();
    if (value != top_)
        SetTop(value, 0);
}

void MemoView::ScrollToLine(qsizetype line) {
    Settle();
    SetTop(line, 0);
}

void MemoView::ScrollToEnd() {
    Settle();
    SetTop(maxTop_, 0);
}

// The y of the top row within the top line, subtracted by the visitor so the line's earlier rows
// sit above the viewport; the row index is capped to the layout's last row.
qreal MemoView::TopRowOffset() {
    if (topRow_ == 0 || top_ >= LineCount())
        return 0;
    const QTextLayout& layout = layouts_.At(top_).layout;
    return layout.lineAt(std::min(topRow_, layout.lineCount() - 1)).y();
}

void MemoView::VisitVisibleLines(const VisibleLineVisitor& visit) {
    const qsizetype count = LineCount();
    const int height = viewport()->height();
    qreal y = Margin - TopRowOffset();
    // The top line is always visited, even when it alone is taller than the viewport; the walk
    // ends at the last line or the first that starts at or below the bottom.
    for (qsizetype line = top_; line < count && (line == top_ || y < height); ++line) {
        LaidOutLine& laid = layouts_.At(line);
        if (!visit(line, laid, y))
            return;
        y += laid.height;
    }
}

qsizetype MemoView::BottomLine() {
    Settle();
    // Starts at the top line, capped to the last line, for when the visitor is handed no line.
    qsizetype bottom = std::min(top_, LineCount() - 1);
    VisitVisibleLines([&](qsizetype line, LaidOutLine&, qreal) {
        bottom = line;
        return true;
    });
    return bottom;
}

void MemoView::paintEvent(QPaintEvent* event) {
    Settle();
    QPainter painter(viewport());
    const QPalette& colours = palette();
    const Position from = cursor_.SelectionStart();
    const Position to = cursor_.SelectionEnd();
    const bool selection = HasSelection();
    const Position caret = cursor_.Caret();
    const bool drawCaret = caretOn_ && hasFocus();
    const qreal breakWidth = fontMetrics().horizontalAdvance(QLatin1Char(' '));
    VisitVisibleLines([&](qsizetype line, LaidOutLine& laid, qreal y) {
        // Lines that end above the exposed rectangle are skipped but still advance y through the
        // visitor.
        if (y + laid.height < event->rect().top())
            return true;
        QList<QTextLayout::FormatRange> selections;
        if (selection && line >= from.line && line <= to.line) {
            const int start = line == from.line ? from.column : 0;
            // Columns are in drawn characters: a line in the middle of the selection is
            // highlighted up to laid.shown, so the cut-off note stays unselected.
            const int end = line == to.line ? to.column : laid.shown;
            if (end > start) {
                QTextLayout::FormatRange range;
                range.start = start;
                range.length = end - start;
                range.format.setBackground(colours.brush(QPalette::Highlight));
                range.format.setForeground(colours.brush(QPalette::HighlightedText));
                selections << range;
            }
            if (line < to.line) {
                // The break at the end is selected too, so an empty line
                // in a selection shows.
                const QTextLine last = laid.layout.lineAt(laid.layout.lineCount() - 1);
                // A space's width of highlight after the last row's text, at that row's y.
                painter.fillRect(QRectF(Margin + last.naturalTextWidth(), y + last.y(), breakWidth,
                                        last.height()),
                                 colours.brush(QPalette::Highlight));
            }
        }
        painter.setPen(colours.color(QPalette::Text));
        laid.layout.draw(&painter, QPointF(Margin, y), selections);
        if (drawCaret && line == caret.line)
            laid.layout.drawCursor(&painter, QPointF(Margin, y), caret.column);
        return true;
    });
    // Evicted after drawing, with maxTop_ as the start of the last screenful that Settle() keeps
    // laying out.
    layouts_.Evict(top_, VisibleRows(), maxTop_);
}

void MemoView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Height changes the last screenful and maxTop_; a follower is pinned to the new end once
    // Settle() knows it.
    rangeDirty_ = true;
    if (following_)
        pinToEnd_ = true;
    RequestRepaint();
}

void MemoView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    Settle();
}

void MemoView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // Layouts copy the widget's font and palette when made, so a change of either has to lay every
    // line out again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        layouts_.Clear();
        rangeDirty_ = true;
        RequestRepaint();
    }
}

MemoView::Position MemoView::PositionAt(const QPoint& point) {
    Settle();
    const qsizetype count = LineCount();
    if (count == 0)
        return Position{};
    const int height = viewport()->height();
    std::optional<Position> found;
    VisitVisibleLines([&](qsizetype line, LaidOutLine& laid, qreal y) {
        // The final line, or the one reaching the viewport's bottom, takes every click below it.
        const bool last = line == count - 1 || y + laid.height >= height;
        if (point.y() >= y + laid.height && !last)
            return true;
        if (last && point.y() >= y + laid.height) {
            // Below the last line: its end, as far as it is drawn.
            found = Position{line, laid.shown};
            return false;
        }
        const qreal within = point.y() - y;
        int row = 0;
        // Walks down the rows of the wrapped line until the click's y falls inside one; the last
        // row takes anything lower.
        while (row < laid.layout.lineCount() - 1 &&
               within >= laid.layout.lineAt(row).y() + laid.layout.lineAt(row).height())
            ++row;
        const int column = laid.layout.lineAt(row).xToCursor(point.x() - Margin);
        // Clamped to laid.shown so a click on the cut-off note lands at the end of the drawn text.
        found = Position{line, std::clamp(column, 0, laid.shown)};
        return false;
    });
    // TextEnd is the answer when the visitor was handed no line.
    return found ? *found : cursor_.TextEnd();
}

qsizetype MemoView::LineAt(const QPoint& point) {
    Settle();
    qsizetype found = -1;
    VisitVisibleLines([&](qsizetype line, LaidOutLine& laid, qreal y) {
        // Only a y inside a line's band counts; the margin above the first line and the space
        // below the last give -1.
        if (point.y() >= y && point.y() < y + laid.height) {
            found = line;
            return false;
        }
        return true;
    });
    return found;
}

void MemoView::EnsureVisible(Position p) {
    Settle();
    // On the top line while it is scrolled by rows, the caret's row may be above the view, so the
    // line is put back at the top whole.
    if (p.line < top_ || (p.line == top_ && topRow_ > 0)) {
        SetTop(p.line, 0);
        return;
    }
    const qreal bottom = viewport()->height() - Margin;
    bool shown = false;
    VisitVisibleLines([&](qsizetype line, LaidOutLine& laid, qreal y) {
        if (y >= bottom || line > p.line)
            return false;
        if (line < p.line)
            return true;
        const QTextLine row = laid.layout.lineForTextPosition(p.column);
        // The row that holds the column must end above the bottom margin; with no such row the
        // whole line's height is used.
        shown = y + (row.isValid() ? row.y() + row.height() : laid.height) <= bottom;
        return false;
    });
    if (shown)
        return;
    // Scroll down until the line ends at the bottom.
    qreal height = layouts_.At(p.line).height;
    qsizetype top = p.line;
    while (top > 0 && height + layouts_.At(top - 1).height <= bottom - Margin)
        height += layouts_.At(--top).height;
    SetTop(top, 0);
}

void MemoView::MoveCursor(Position to, bool select) {
    // Place() does not clamp, so key targets are clamped here first.
    cursor_.Place(cursor_.Clamp(to), select);
    EnsureVisible(cursor_.Caret());
    caretOn_ = true;
    // Restarting the blink timer shows the caret solid right after a move; half the platform's
    // flash time, at least 100 ms.
    if (hasFocus())
        caretBlink_.start(std::max(100, QGuiApplication::styleHints()->cursorFlashTime() / 2),
                          this);
    viewport()->update();
    emit linePicked(cursor_.Caret().line);
}

void MemoView::Select(Position anchor, Position cursor) {
    cursor_.Select(cursor_.Clamp(anchor), cursor_.Clamp(cursor));
    viewport()->update();
}

void MemoView::SelectAll() {
    cursor_.Select(Position{}, cursor_.TextEnd());
    viewport()->update();
}

QString MemoView::SelectedText() const {
    return ExtractText(Source(), cursor_.SelectionStart(), cursor_.SelectionEnd());
}

QString MemoView::PlainText() const {
    if (!Source())
        return QString();
    // Column INT_MAX reaches past any line's end, so the last line is taken whole.
    return ExtractText(Source(), Position{}, Position{LineCount() - 1, INT_MAX});
}

void MemoView::Copy() {
    if (!HasSelection())
        return;
    // A running job is dropped first, so its finished text cannot overwrite this newer copy.
    CancelCopy();
    const Position from = cursor_.SelectionStart();
    const Position to = cursor_.SelectionEnd();
    // Spans of fewer than CopyLinesAtOnce lines are copied at once; longer ones go to a job held
    // in copy_ until it reports its text.
    if (to.line - from.line < CopyLinesAtOnce) {
        QGuiApplication::clipboard()->setText(ExtractText(Source(), from, to));
        emit copied();
        return;
    }
    copy_ = std::make_unique<MemoCopyJob>(Source(), from, to);
    connect(copy_.get(), &MemoCopyJob::finished, this, [this](const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        copy_.reset();
        emit copied();
    });
}

void MemoView::CancelCopy() {
    copy_.reset();
}

void MemoView::SetClipboardSelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection() || !HasSelection())
        return;
    const Position from = cursor_.SelectionStart();
    const Position to = cursor_.SelectionEnd();
    // The selection clipboard gets only selections that can be copied at once; longer ones are
    // left off it.
    if (to.line - from.line < CopyLinesAtOnce)
        clipboard->setText(ExtractText(Source(), from, to), QClipboard::Selection);
}

void MemoView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const Position p = PositionAt(event->position().toPoint());
    // Shift-click keeps the anchor and grows the selection; a point from PositionAt is already a
    // drawn place.
    cursor_.Place(p, event->modifiers().testFlag(Qt::ShiftModifier));
    cursor_.ForgetColumn();
    dragging_ = true;
    dragPoint_ = event->position().toPoint();
    caretOn_ = true;
    viewport()->update();
    emit linePicked(p.line);
}

void MemoView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !(event->buttons() & Qt::LeftButton))
        return;
    dragPoint_ = event->position().toPoint();
    // Dragging above or below the viewport starts a 50 ms timer that scrolls a line per tick; back
    // inside, the drag only moves the caret.
    if (dragPoint_.y() < 0 || dragPoint_.y() >= viewport()->height()) {
        if (!dragScroll_.isActive())
            dragScroll_.start(50, this);
    } else {
        dragScroll_.stop();
    }
    cursor_.Place(PositionAt(dragPoint_), true);
    viewport()->update();
}

void MemoView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_)
        return;
    dragging_ = false;
    dragScroll_.stop();
    SetClipboardSelection();
}

void MemoView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    // A double click selects the word under the pointer, or an empty stretch between words.
    const auto [start, end] = cursor_.WordAt(PositionAt(event->position().toPoint()));
    cursor_.Select(start, end);
    dragging_ = false;
    viewport()->update();
    SetClipboardSelection();
}

void MemoView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        Copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return;
    }
    using Move = MemoCursor::Move;
    struct Key {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey select;
        Move how;
    };
    static const Key keys[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, Move::NextChar},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, Move::PreviousChar},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Move::NextRow},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Move::PreviousRow},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, Move::RowStart},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, Move::RowEnd},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, Move::TextStart},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, Move::TextEnd},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, Move::NextPage},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, Move::PreviousPage},
    };
    for (const Key& key : keys) {
        // The select sequence is checked first, so a shift variant selects rather than moving.
        const bool select = event->matches(key.select);
        if (!select && !event->matches(key.move))
            continue;
        if (LineCount() == 0)
            return;
        // A page is one row less than the view holds, so one row stays in sight. Example: 10 rows
        // page by 9.
        MoveCursor(cursor_.Moved(key.how, std::max(1, VisibleRows() - 1)), select);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void MemoView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(tr("&Copy"), this, &MemoView::Copy);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(HasSelection());
    menu.addSeparator();
    QAction* all = menu.addAction(tr("Select All"), this, &MemoView::SelectAll);
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(LineCount() > 0);
    // Emitted before exec so receivers can add entries for the line under the pointer.
    emit contextMenuAboutToShow(&menu, LineAt(event->pos()));
    menu.exec(event->globalPos());
}

void MemoView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    caretOn_ = true;
    // Focus starts the caret shown, blinking at the same rate as after a move.
    caretBlink_.start(std::max(100, QGuiApplication::styleHints()->cursorFlashTime() / 2), this);
    viewport()->update();
}

void MemoView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    caretBlink_.stop();
    caretOn_ = false;
    viewport()->update();
}

void MemoView::timerEvent(QTimerEvent* event) {
    if (event->timerId() == caretBlink_.timerId()) {
        caretOn_ = !caretOn_;
        viewport()->update();
        return;
    }
    if (event->timerId() == dragScroll_.timerId()) {
        Settle();
        const bool up = dragPoint_.y() < 0;
        // One line per tick toward the pointer, then the caret goes to the edge row it is nearest,
        // at the pointer's x.
        SetTop(top_ + (up ? -1 : 1), 0);
        const QPoint inside(dragPoint_.x(), up ? 0 : viewport()->height() - 1);
        cursor_.Place(PositionAt(inside), true);
        viewport()->update();
        return;
    }
    QAbstractScrollArea::timerEvent(event);
}

} // namespace kevrola
