#include "gui/MemoView.h"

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
#include <QTextBoundaryFinder>
#include <QTimer>
#include <algorithm>
#include <climits>

namespace kevrola {

namespace {

// How much of a line is drawn: all of it up to the limit, never half of a
// surrogate pair.
int ShownLength(QStringView text) {
    if (text.size() <= MemoView::MaxShownChars)
        return int(text.size());
    int shown = MemoView::MaxShownChars;
    if (text.at(shown - 1).isHighSurrogate())
        --shown;
    return shown;
}

QString CutNote(qsizetype rest) {
    return MemoView::tr(" … (%1 more characters; a copy takes the whole line)").arg(rest);
}

} // namespace

struct MemoView::CopyJob {
    Position from;
    Position to;
    qsizetype next = 0;
    QString text;
    QTimer timer;
};

MemoView::MemoView(QWidget* parent) : QAbstractScrollArea(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setRange(0, 0);
}

MemoView::~MemoView() = default;

void MemoView::SetSource(LineSource* source) {
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source) {
        connect(source, &LineSource::reset, this, &MemoView::SourceReset);
        connect(source, &LineSource::appended, this, &MemoView::SourceAppended);
        connect(source, &LineSource::prepended, this, &MemoView::SourcePrepended);
        connect(source, &LineSource::restyled, this, &MemoView::SourceRestyled);
        connect(source, &QObject::destroyed, this, &MemoView::SourceReset);
    }
    SourceReset();
}

qsizetype MemoView::LineCount() const {
    return source_ ? source_->Count() : 1;
}

void MemoView::SetFollowEnd(bool follow) {
    followEnd_ = follow;
    following_ = follow;
    pinToEnd_ = follow;
    Changed();
}

void MemoView::Changed() {
    viewport()->update();
}

void MemoView::SourceReset() {
    CancelCopy();
    laid_.clear();
    anchor_ = cursor_ = Position{};
    preferredX_ = -1;
    top_ = 0;
    topRow_ = 0;
    following_ = followEnd_;
    pinToEnd_ = followEnd_;
    rangeDirty_ = true;
    Changed();
}

void MemoView::SourceRestyled() {
    // A bold line may wrap differently: laid out anew, the top line and the
    // selection kept.
    laid_.clear();
    rangeDirty_ = true;
    Changed();
}

void MemoView::SourceAppended(qsizetype) {
    rangeDirty_ = true;
    if (following_)
        pinToEnd_ = true;
    Changed();
}

void MemoView::SourcePrepended(qsizetype count) {
    // The lines on screen stay on screen: everything moves down with them.
    std::unordered_map<qsizetype, std::unique_ptr<Laid>> moved;
    moved.reserve(laid_.size());
    for (auto& entry : laid_)
        moved.emplace(entry.first + count, std::move(entry.second));
    laid_.swap(moved);
    if (LineCount() > count) {
        top_ += count;
        anchor_.line += count;
        cursor_.line += count;
    }
    CancelCopy();
    rangeDirty_ = true;
    if (following_)
        pinToEnd_ = true;
    Changed();
}

void MemoView::Settle() {
    const int width = std::max(1, viewport()->width() - 2 * Margin);
    if (width != wrapWidth_) {
        wrapWidth_ = width;
        laid_.clear();
        rangeDirty_ = true;
    }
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
    if (topRow_ > 0 && (top_ >= LineCount() || topRow_ >= Layout(top_).layout.lineCount()))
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
        height += Layout(line).height;
        if (height > room)
            break;
    }
    if (line < 0)
        return 0;
    return line == count - 1 ? line : line + 1;
}

int MemoView::VisibleRows() {
    const int spacing = std::max(1, fontMetrics().lineSpacing());
    return std::max(1, (viewport()->height() - 2 * Margin) / spacing);
}

void MemoView::UpdateScrollBar() {
    // Signals held back: setting the bar from here must not look like the
    // user scrolling.
    QScrollBar* bar = verticalScrollBar();
    const QSignalBlocker block(bar);
    bar->setRange(0, int(std::min<qsizetype>(maxTop_, INT_MAX)));
    bar->setPageStep(VisibleRows());
    bar->setValue(int(std::min<qsizetype>(top_, INT_MAX)));
}

void MemoView::SetTop(qsizetype line, int row) {
    top_ = std::clamp<qsizetype>(line, 0, maxTop_);
    topRow_ = std::max(row, 0);
    pinToEnd_ = false;
    following_ = followEnd_ && top_ >= maxTop_;
    UpdateScrollBar();
    viewport()->update();
}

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

MemoView::Laid& MemoView::Layout(qsizetype line) {
    const auto found = laid_.find(line);
    if (found != laid_.end())
        return *found->second;
    if (wrapWidth_ < 0)
        wrapWidth_ = std::max(1, viewport()->width() - 2 * Margin);

    auto laid = std::make_unique<Laid>();
    const QString text = source_ ? source_->Text(line) : QString();
    laid->length = int(std::min<qsizetype>(text.size(), INT_MAX));
    laid->shown = ShownLength(text);
    QFont font = this->font();
    if (source_ && source_->IsBold(line))
        font.setBold(true);
    QTextLayout& layout = laid->layout;
    if (laid->shown < text.size()) {
        const QString note = CutNote(text.size() - laid->shown);
        layout.setText(text.left(laid->shown) + note);
        QTextLayout::FormatRange range;
        range.start = laid->shown;
        range.length = int(note.size());
        range.format.setFontItalic(true);
        range.format.setForeground(palette().brush(QPalette::PlaceholderText));
        layout.setFormats({range});
    } else {
        layout.setText(text);
    }
    layout.setFont(font);
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        row.setLeadingIncluded(true);
        row.setLineWidth(wrapWidth_);
        row.setPosition(QPointF(0, y));
        y += row.height();
    }
    layout.endLayout();
    laid->height = y;
    return *laid_.emplace(line, std::move(laid)).first->second;
}

void MemoView::Evict() {
    // Layouts of the lines near the screen and of the last screenful stay;
    // the others go once there are a few screens of them. Near the screen is
    // two screens above the top and three below it (the screen itself and two
    // more), so paging a screen either way, or a wheel's scroll, finds its lines
    // laid out. From maxTop_ on is the last screenful, which the scroll range
    // and following the end lay out at every change. Nothing goes while no more
    // than four screens and 64 lines are held, so a short memo keeps all of its
    // layouts and pays for no sweep.
    const qsizetype rows = VisibleRows();
    if (qsizetype(laid_.size()) <= 4 * rows + 64)
        return;
    const qsizetype low = top_ - 2 * rows;
    const qsizetype high = top_ + 3 * rows;
    for (auto it = laid_.begin(); it != laid_.end();) {
        const qsizetype line = it->first;
        if ((line < low || line > high) && line < maxTop_)
            it = laid_.erase(it);
        else
            ++it;
    }
}

qreal MemoView::TopRowOffset() {
    if (topRow_ == 0 || top_ >= LineCount())
        return 0;
    const QTextLayout& layout = Layout(top_).layout;
    return layout.lineAt(std::min(topRow_, layout.lineCount() - 1)).y();
}

qsizetype MemoView::BottomLine() {
    Settle();
    const qsizetype count = LineCount();
    qreal y = Margin - TopRowOffset();
    qsizetype line = top_;
    for (; line < count; ++line) {
        y += Layout(line).height;
        if (y >= viewport()->height())
            break;
    }
    return std::min(line, count - 1);
}

void MemoView::paintEvent(QPaintEvent* event) {
    Settle();
    QPainter painter(viewport());
    const QPalette& colours = palette();
    const qsizetype count = LineCount();
    const Position from = std::min(anchor_, cursor_);
    const Position to = std::max(anchor_, cursor_);
    const bool selection = HasSelection();
    const qreal breakWidth = fontMetrics().horizontalAdvance(QLatin1Char(' '));
    const int height = viewport()->height();
    qreal y = Margin - TopRowOffset();
    for (qsizetype line = top_; line < count && y < height; ++line) {
        Laid& laid = Layout(line);
        if (y + laid.height >= event->rect().top()) {
            QList<QTextLayout::FormatRange> selections;
            if (selection && line >= from.line && line <= to.line) {
                const int start = line == from.line ? from.column : 0;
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
                    painter.fillRect(QRectF(Margin + last.naturalTextWidth(), y + last.y(),
                                            breakWidth, last.height()),
                                     colours.brush(QPalette::Highlight));
                }
            }
            painter.setPen(colours.color(QPalette::Text));
            laid.layout.draw(&painter, QPointF(Margin, y), selections);
            if (caretOn_ && hasFocus() && line == cursor_.line)
                laid.layout.drawCursor(&painter, QPointF(Margin, y), cursor_.column);
        }
        y += laid.height;
    }
    Evict();
}

void MemoView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    rangeDirty_ = true;
    if (following_)
        pinToEnd_ = true;
    Changed();
}

void MemoView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    Settle();
}

void MemoView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        laid_.clear();
        rangeDirty_ = true;
        Changed();
    }
}

MemoView::Position MemoView::Clamp(Position p) {
    const qsizetype count = LineCount();
    if (count == 0)
        return Position{};
    p.line = std::clamp<qsizetype>(p.line, 0, count - 1);
    p.column = std::clamp(p.column, 0, Layout(p.line).shown);
    return p;
}

MemoView::Position MemoView::DocumentEnd() {
    const qsizetype count = LineCount();
    if (count == 0)
        return Position{};
    return Position{count - 1, Layout(count - 1).shown};
}

MemoView::Position MemoView::PositionAt(const QPoint& point) {
    Settle();
    const qsizetype count = LineCount();
    if (count == 0)
        return Position{};
    const int height = viewport()->height();
    qreal y = Margin - TopRowOffset();
    qsizetype line = top_;
    for (; line < count; ++line) {
        Laid& laid = Layout(line);
        const bool last = line == count - 1 || y + laid.height >= height;
        if (point.y() < y + laid.height || last) {
            if (last && point.y() >= y + laid.height)
                return Position{line, laid.shown};
            const qreal within = point.y() - y;
            int row = 0;
            while (row < laid.layout.lineCount() - 1 &&
                   within >= laid.layout.lineAt(row).y() + laid.layout.lineAt(row).height())
                ++row;
            const int column = laid.layout.lineAt(row).xToCursor(point.x() - Margin);
            return Position{line, std::clamp(column, 0, laid.shown)};
        }
        y += laid.height;
    }
    return DocumentEnd();
}

qsizetype MemoView::LineAt(const QPoint& point) {
    Settle();
    const qsizetype count = LineCount();
    qreal y = Margin - TopRowOffset();
    for (qsizetype line = top_; line < count && y < viewport()->height(); ++line) {
        const qreal next = y + Layout(line).height;
        if (point.y() >= y && point.y() < next)
            return line;
        y = next;
    }
    return -1;
}

MemoView::Position MemoView::MoveChar(Position p, int step) {
    const Laid& laid = Layout(p.line);
    if (step > 0) {
        if (p.column < laid.shown)
            return Position{p.line, std::min(laid.layout.nextCursorPosition(p.column), laid.shown)};
        if (p.line + 1 < LineCount())
            return Position{p.line + 1, 0};
        return p;
    }
    if (p.column > 0)
        return Position{p.line, laid.layout.previousCursorPosition(p.column)};
    if (p.line > 0)
        return Position{p.line - 1, Layout(p.line - 1).shown};
    return p;
}

qreal MemoView::CursorX(Position p) {
    const QTextLayout& layout = Layout(p.line).layout;
    const QTextLine row = layout.lineForTextPosition(p.column);
    return row.isValid() ? row.cursorToX(p.column) : 0;
}

MemoView::Position MemoView::MoveRows(Position p, int rows) {
    if (preferredX_ < 0)
        preferredX_ = CursorX(p);
    qsizetype line = p.line;
    const Laid* laid = &Layout(line);
    QTextLine row = laid->layout.lineForTextPosition(p.column);
    int target = (row.isValid() ? row.lineNumber() : laid->layout.lineCount() - 1) + rows;
    while (target < 0) {
        if (line == 0)
            return Position{};
        laid = &Layout(--line);
        target += laid->layout.lineCount();
    }
    while (target >= laid->layout.lineCount()) {
        if (line == LineCount() - 1)
            return DocumentEnd();
        target -= laid->layout.lineCount();
        laid = &Layout(++line);
    }
    const QTextLine goal = laid->layout.lineAt(target);
    int column = goal.xToCursor(preferredX_);
    // The end of a wrapped row is the start of the next one; stay on this.
    if (target < laid->layout.lineCount() - 1 && column >= goal.textStart() + goal.textLength() &&
        column > goal.textStart())
        column = goal.textStart() + goal.textLength() - 1;
    return Position{line, std::clamp(column, 0, laid->shown)};
}

MemoView::Position MemoView::RowEdge(Position p, bool end) {
    const Laid& laid = Layout(p.line);
    const QTextLine row = laid.layout.lineForTextPosition(p.column);
    if (!row.isValid())
        return p;
    if (!end)
        return Position{p.line, row.textStart()};
    int column = row.textStart() + row.textLength();
    if (row.lineNumber() < laid.layout.lineCount() - 1 && column > row.textStart())
        --column;
    return Position{p.line, std::min(column, laid.shown)};
}

void MemoView::EnsureVisible(Position p) {
    Settle();
    if (p.line < top_ || (p.line == top_ && topRow_ > 0)) {
        SetTop(p.line, 0);
        return;
    }
    const qreal bottom = viewport()->height() - Margin;
    qreal y = Margin - TopRowOffset();
    for (qsizetype line = top_; line <= p.line && y < bottom; ++line) {
        const Laid& laid = Layout(line);
        if (line == p.line) {
            const QTextLine row = laid.layout.lineForTextPosition(p.column);
            const qreal rowBottom = y + (row.isValid() ? row.y() + row.height() : laid.height);
            if (rowBottom <= bottom)
                return;
            break;
        }
        y += laid.height;
    }
    // Scroll down until the line ends at the bottom.
    qreal height = Layout(p.line).height;
    qsizetype top = p.line;
    while (top > 0 && height + Layout(top - 1).height <= bottom - Margin)
        height += Layout(--top).height;
    SetTop(top, 0);
}

void MemoView::MoveCursor(Position to, bool select) {
    cursor_ = Clamp(to);
    if (!select)
        anchor_ = cursor_;
    EnsureVisible(cursor_);
    caretOn_ = true;
    if (hasFocus())
        caretBlink_.start(std::max(100, QGuiApplication::styleHints()->cursorFlashTime() / 2),
                          this);
    viewport()->update();
    emit linePicked(cursor_.line);
}

void MemoView::Select(Position anchor, Position cursor) {
    anchor_ = Clamp(anchor);
    cursor_ = Clamp(cursor);
    viewport()->update();
}

void MemoView::SelectAll() {
    anchor_ = Position{};
    cursor_ = DocumentEnd();
    viewport()->update();
}

QString MemoView::Extract(Position from, Position to) const {
    QString out;
    if (!source_ || !(from < to))
        return out;
    source_->Read(from.line, to.line + 1, [&](qsizetype line, QStringView text) {
        // A column at the cut of a long line stands for its end: what is not
        // drawn is copied all the same.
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

QString MemoView::SelectedText() const {
    return Extract(std::min(anchor_, cursor_), std::max(anchor_, cursor_));
}

QString MemoView::PlainText() const {
    if (!source_)
        return QString();
    return Extract(Position{}, Position{LineCount() - 1, INT_MAX});
}

void MemoView::Copy() {
    if (!HasSelection())
        return;
    CancelCopy();
    const Position from = std::min(anchor_, cursor_);
    const Position to = std::max(anchor_, cursor_);
    if (to.line - from.line < CopyLinesAtOnce) {
        QGuiApplication::clipboard()->setText(Extract(from, to));
        emit copied();
        return;
    }
    // A million lines would hold up the window for as long as they take to
    // read; a slice per turn of the event loop keeps it answering.
    copy_ = std::make_unique<CopyJob>();
    copy_->from = from;
    copy_->to = to;
    copy_->next = from.line;
    copy_->timer.setSingleShot(true);
    copy_->timer.setInterval(0);
    connect(&copy_->timer, &QTimer::timeout, this, &MemoView::CopySlice);
    copy_->timer.start();
}

void MemoView::CopySlice() {
    constexpr qsizetype LinesPerRead = 2000;
    constexpr qint64 BudgetMs = 8;
    QElapsedTimer clock;
    clock.start();
    CopyJob& job = *copy_;
    while (job.next <= job.to.line && clock.elapsed() < BudgetMs) {
        const qsizetype end = std::min(job.next + LinesPerRead, job.to.line + 1);
        const Position from = job.next == job.from.line ? job.from : Position{job.next, 0};
        const Position to = end - 1 == job.to.line ? job.to : Position{end - 1, INT_MAX};
        if (job.next > job.from.line)
            job.text += QLatin1Char('\n');
        job.text += Extract(from, to);
        job.next = end;
    }
    if (job.next <= job.to.line) {
        job.timer.start();
        return;
    }
    QGuiApplication::clipboard()->setText(std::move(job.text));
    copy_.reset();
    emit copied();
}

void MemoView::CancelCopy() {
    copy_.reset();
}

void MemoView::SetClipboardSelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection() || !HasSelection())
        return;
    const Position from = std::min(anchor_, cursor_);
    const Position to = std::max(anchor_, cursor_);
    if (to.line - from.line < CopyLinesAtOnce)
        clipboard->setText(Extract(from, to), QClipboard::Selection);
}

void MemoView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const Position p = PositionAt(event->position().toPoint());
    cursor_ = p;
    if (!(event->modifiers() & Qt::ShiftModifier))
        anchor_ = p;
    preferredX_ = -1;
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
    if (dragPoint_.y() < 0 || dragPoint_.y() >= viewport()->height()) {
        if (!dragScroll_.isActive())
            dragScroll_.start(50, this);
    } else {
        dragScroll_.stop();
    }
    cursor_ = PositionAt(dragPoint_);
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
    const Position p = PositionAt(event->position().toPoint());
    const Laid& laid = Layout(p.line);
    const QString text = laid.layout.text().left(laid.shown);
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    words.setPosition(p.column);
    const int end = p.column < laid.shown ? int(words.toNextBoundary()) : p.column;
    words.setPosition(p.column);
    const int start = words.isAtBoundary() ? p.column : int(words.toPreviousBoundary());
    anchor_ = Position{p.line, std::max(start, 0)};
    cursor_ = Position{p.line, end < 0 ? laid.shown : end};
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
    enum class Move { Char, Back, Down, Up, Home, End, First, Last, PageDown, PageUp };
    struct Key {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey select;
        Move how;
    };
    static const Key keys[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, Move::Char},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, Move::Back},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Move::Down},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Move::Up},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, Move::Home},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, Move::End},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, Move::First},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, Move::Last},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, Move::PageDown},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, Move::PageUp},
    };
    for (const Key& key : keys) {
        const bool select = event->matches(key.select);
        if (!select && !event->matches(key.move))
            continue;
        if (LineCount() == 0)
            return;
        const Position at = Clamp(cursor_);
        const bool vertical = key.how == Move::Down || key.how == Move::Up ||
                              key.how == Move::PageDown || key.how == Move::PageUp;
        if (!vertical)
            preferredX_ = -1;
        const int page = std::max(1, VisibleRows() - 1);
        Position to = at;
        switch (key.how) {
        case Move::Char:
            to = MoveChar(at, 1);
            break;
        case Move::Back:
            to = MoveChar(at, -1);
            break;
        case Move::Down:
            to = MoveRows(at, 1);
            break;
        case Move::Up:
            to = MoveRows(at, -1);
            break;
        case Move::Home:
            to = RowEdge(at, false);
            break;
        case Move::End:
            to = RowEdge(at, true);
            break;
        case Move::First:
            to = Position{};
            break;
        case Move::Last:
            to = DocumentEnd();
            break;
        case Move::PageDown:
            to = MoveRows(at, page);
            break;
        case Move::PageUp:
            to = MoveRows(at, -page);
            break;
        }
        MoveCursor(to, select);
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
    emit contextMenuAboutToShow(&menu, LineAt(event->pos()));
    menu.exec(event->globalPos());
}

void MemoView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    caretOn_ = true;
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
        SetTop(top_ + (up ? -1 : 1), 0);
        const QPoint inside(dragPoint_.x(), up ? 0 : viewport()->height() - 1);
        cursor_ = PositionAt(inside);
        viewport()->update();
        return;
    }
    QAbstractScrollArea::timerEvent(event);
}

} // namespace kevrola
