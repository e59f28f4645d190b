#pragma once

#include "gui/LineSource.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <unordered_map>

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
    static constexpr int MaxShownChars = 4000;
    // Space between the text and the frame, as in a plain text edit.
    static constexpr int Margin = 4;
    // A selection of more lines is put together a slice at a time.
    static constexpr qsizetype CopyLinesAtOnce = 5000;

    // A place in the text: a line and a character of it as drawn.
    struct Position {
        qsizetype line = 0;
        int column = 0;
        bool operator==(const Position& o) const { return line == o.line && column == o.column; }
        bool operator!=(const Position& o) const { return !(*this == o); }
        bool operator<(const Position& o) const {
            return line < o.line || (line == o.line && column < o.column);
        }
    };

    explicit MemoView(QWidget* parent = nullptr);
    ~MemoView() override;

    // Shows the source's lines from the top, or from the end while following
    // it. Null shows one empty line, as a fresh memo does. Not owned.
    void SetSource(LineSource* source);
    LineSource* Source() const { return source_; }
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
    bool HasSelection() const { return anchor_ != cursor_; }
    Position Anchor() const { return anchor_; }
    Position Cursor() const { return cursor_; }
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
    // One line as laid out for the current width.
    struct Laid {
        QTextLayout layout;
        int shown = 0;  // characters of the line in the layout
        int length = 0; // characters of the whole line
        qreal height = 0;
    };
    struct CopyJob;

    void SourceReset();
    void SourceAppended(qsizetype from);
    void SourcePrepended(qsizetype count);
    void SourceRestyled();
    void Changed();

    // Brings the layouts, the scroll range and the top line up to date.
    void Settle();
    qsizetype ComputeMaxTop();
    void UpdateScrollBar();
    void SetTop(qsizetype line, int row);
    Laid& Layout(qsizetype line);
    void Evict();
    qreal TopRowOffset();
    int VisibleRows();

    Position PositionAt(const QPoint& point);
    Position Clamp(Position p);
    Position MoveChar(Position p, int step);
    Position MoveRows(Position p, int rows);
    Position RowEdge(Position p, bool end);
    Position DocumentEnd();
    qreal CursorX(Position p);
    void MoveCursor(Position to, bool select);
    void EnsureVisible(Position p);
    void SetClipboardSelection();
    QString Extract(Position from, Position to) const;
    void CopySlice();
    void CancelCopy();

    QPointer<LineSource> source_;
    // The owner's choice (SetFollowEnd): whether this memo follows its end at all.
    bool followEnd_ = false;
    // Whether it follows now: followEnd_, and the user has not scrolled up away
    // from the end. Scrolling back down to the end follows again (SetTop).
    bool following_ = false;
    // A move to the end that Settle() still owes: set while following when lines
    // arrive or the size changes, as the new end is known only once Settle() has
    // worked out the scroll range again; cleared once done.
    bool pinToEnd_ = false;

    qsizetype top_ = 0;
    int topRow_ = 0; // a line taller than the viewport scrolls by its rows
    qsizetype maxTop_ = 0;
    bool rangeDirty_ = true;
    int wrapWidth_ = -1;
    std::unordered_map<qsizetype, std::unique_ptr<Laid>> laid_;

    Position anchor_;
    Position cursor_;
    qreal preferredX_ = -1;
    bool dragging_ = false;
    QPoint dragPoint_;
    QBasicTimer dragScroll_;
    QBasicTimer caretBlink_;
    bool caretOn_ = false;

    std::unique_ptr<CopyJob> copy_;
};

} // namespace kevrola
