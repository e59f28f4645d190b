#pragma once

#include "gui/lines/LineSource.h"
#include "gui/memo/MemoCopy.h"
#include "gui/memo/MemoCursor.h"
#include "gui/memo/MemoLayouts.h"
#include "gui/memo/MemoPosition.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QString>
#include <functional>
#include <memory>

class QMenu;

namespace kevrola {

// The statistics window's memo: read-only text with a vertical scroll bar
// that scrolls by line and wraps lines longer than its width. It holds no
// text of its own: it reads the lines it draws from a line source, and lays
// out and wraps only those, so a memo of a million lines costs what one of a
// screenful does. The user selects with the mouse and the keyboard, and
// copies with Ctrl+C or the context menu, as in a memo.
class MemoView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Where a line is cut for the screen; copying still takes it whole.
    static constexpr int MaxShownChars = MemoLayouts::MaxShownChars;
    // Space between the text and the frame, as in a plain text edit.
    static constexpr int Margin = 4;
    // A selection of more lines is put together a slice at a time.
    static constexpr qsizetype CopyLinesAtOnce = 5000;

    using Position = MemoPosition;

    explicit MemoView(QWidget* parent = nullptr);
    ~MemoView() override;

    // Shows the source's lines from the top, or from the end while following
    // it. Null shows one empty line, as a fresh memo does. Not owned.
    void SetSource(LineSource* source);
    LineSource* Source() const { return layouts_.Source(); }
    qsizetype LineCount() const;

    // Keeps the last line in sight as lines are added, the way a memo scrolls
    // to a line it appends; not while the user has scrolled up to read.
    void SetFollowEnd(bool follow);
    bool FollowsEnd() const { return followEnd_; }
    // At the end now, and staying there as lines come.
    bool IsFollowing() const { return following_; }

    qsizetype TopLine() const { return top_; }
    // Puts the line at the top, as far as the end of the text allows.
    void ScrollToLine(qsizetype line);
    void ScrollToEnd();
    // The last line that is drawn, wholly or in part.
    qsizetype BottomLine();

    void Select(Position anchor, Position cursor);
    void SelectAll();
    bool HasSelection() const { return cursor_.HasSelection(); }
    Position Anchor() const { return cursor_.Anchor(); }
    Position Cursor() const { return cursor_.Caret(); }
    // The selection as text, lines joined by LF, long lines whole.
    QString SelectedText() const;
    // Puts the selection on the clipboard: at once when it is small, else a
    // slice at a time, ending in copied().
    void Copy();
    bool IsCopying() const { return copy_ != nullptr; }

    // Every line, joined by LF.
    QString PlainText() const;
    // The line at a point of the viewport, or -1 where there is none.
    qsizetype LineAt(const QPoint& point);

signals:
    // The context menu is about to open over `line` (-1: below the text);
    // more entries may be added to it.
    void contextMenuAboutToShow(QMenu* menu, qsizetype line);
    // The user has put the cursor on a line, by mouse or keyboard.
    void linePicked(qsizetype line);
    void copied();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // Gets each line that shows, from the top one down, with the y at which it
    // starts in the viewport: the top line, then each that starts above the
    // viewport's bottom. `visit` returns false to stop.
    using VisibleLineVisitor = std::function<bool(qsizetype line, LaidOutLine& laid, qreal y)>;

    void SourceReset();
    void SourceAppended(qsizetype from);
    void SourcePrepended(qsizetype count);
    void SourceRestyled();
    // Draws again at the next turn of the event loop, settling first.
    void RequestRepaint();

    // Brings the layouts, the scroll range and the top line up to date.
    void Settle();
    qsizetype ComputeMaxTop();
    void UpdateScrollBar();
    void SetTop(qsizetype line, int row);
    int TextWidth() const;
    qreal TopRowOffset();
    int VisibleRows();
    void VisitVisibleLines(const VisibleLineVisitor& visit);

    Position PositionAt(const QPoint& point);
    void MoveCursor(Position to, bool select);
    void EnsureVisible(Position p);
    void SetClipboardSelection();
    void CancelCopy();

    // How the memo keeps to its end, in three steps: whether it may at all,
    // whether it does now, and a move there that is owed.
    //
    // The owner's choice (SetFollowEnd): whether this memo follows its end at
    // all. The History tab does, as a memo scrolls to a line it appends; the
    // Users and Games tabs start from the top at every refresh.
    bool followEnd_ = false;
    // Whether it follows now: followEnd_, and the user has not scrolled up away
    // from the end to read. Scrolling back down to the end follows again
    // (SetTop), so the user needs no button to let the lines come again.
    bool following_ = false;
    // A move to the end that Settle() still owes: set while following when lines
    // arrive or the size changes, because the new end is known only once
    // Settle() has worked out the scroll range again; cleared once done. Doing
    // it at once would work the range out at every batch of lines the log's
    // index adds, rather than once when the memo next draws.
    bool pinToEnd_ = false;

    qsizetype top_ = 0;
    int topRow_ = 0; // a line taller than the viewport scrolls by its rows
    qsizetype maxTop_ = 0;
    bool rangeDirty_ = true;
    MemoLayouts layouts_;

    MemoCursor cursor_;
    bool dragging_ = false;
    QPoint dragPoint_;
    QBasicTimer dragScroll_;
    QBasicTimer caretBlink_;
    bool caretOn_ = false;

    std::unique_ptr<MemoCopyJob> copy_;
};

} // namespace kevrola
