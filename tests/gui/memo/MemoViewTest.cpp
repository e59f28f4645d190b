/*
 * Tests MemoView, which draws lines taken from a line source, such as ListLines or RosterLines,
 * instead of holding its text itself. The cases cover its empty state, its reading of only the
 * lines on screen, word wrap, following the end, selecting by keyboard and mouse, copying (in
 * slices for large selections), the context menu, and drawing with the window's font, palette and
 * bold lines. The helpers find lines on screen by sweeping the viewport one pixel row at a time
 * with LineAt.
 */
#include "gui/TestLines.h"
#include "gui/lines/RosterLines.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

using kevrola::MemoView;
using kevrola::RosterLines;
using kevrola::test::Clipboard;
using kevrola::test::ListLines;
using kevrola::test::Numbered;
using kevrola::test::ShownView;

namespace {

using Position = MemoView::Position;

// The middle of a line's first row in the viewport, or a point below the text; across, just
// after the first letter of "line …", in whatever font the platform gives.
QPoint PointOf(MemoView& view, qsizetype line) {
    // One letter's advance past the margin, so a click falls between the first and second letters;
    // this is why mouseSelection's selected text starts at "ine".
    const int x = MemoView::Margin + view.fontMetrics().horizontalAdvance(QLatin1Char('l'));
    // The first pixel row that LineAt gives for the line is the top of its first row; adding half
    // the font height lands in its middle.
    for (int y = 0; y < view.viewport()->height(); ++y)
        if (view.LineAt(QPoint(10, y)) == line)
            return QPoint(x, y + view.fontMetrics().height() / 2);
    // When the line is not on screen, the point is 2 pixels above the viewport's bottom edge.
    return QPoint(x, view.viewport()->height() - 2);
}

int RowsOf(MemoView& view, qsizetype line) {
    int rows = 0;
    for (int y = 0; y < view.viewport()->height(); ++y)
        rows += view.LineAt(QPoint(10, y)) == line;
    // Pixel rows of the line divided by the line spacing; for example, 51 pixel rows at a spacing
    // of 17 give 3 rows. Integer division drops a partly shown row, and max guards a zero spacing.
    return rows / std::max(1, view.fontMetrics().lineSpacing());
}

int DarkPixels(const QImage& image) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

} // namespace

class MemoViewTest : public QObject {
    Q_OBJECT

private slots:
    void aFreshMemoHoldsOneEmptyLine();
    void drawsOnlyWhatIsOnScreen();
    void wrapsLongLinesWithoutAHorizontalBar();
    void followsTheEndUnlessScrolledUp();
    void keyboardSelectionAndCopy_data();
    void keyboardSelectionAndCopy();
    void mouseSelection();
    void copyTakesCutLinesWhole();
    void copyOfManyLinesComesInSlices();
    void contextMenuCopies();
    void usesTheWindowsLook();
    void boldLinesStandOut();
};

// With no source, the memo still holds one empty line; the horizontal bar never shows, since lines
// wrap, and the vertical one always does.
void MemoViewTest::aFreshMemoHoldsOneEmptyLine() {
    MemoView view;
    QCOMPARE(view.LineCount(), 1);
    QCOMPARE(view.PlainText(), QString());
    QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // So does a roster before its first fill; cleared, it holds none.
    RosterLines roster;
    view.SetSource(&roster);
    QCOMPARE(view.LineCount(), 1);
    QCOMPARE(view.PlainText(), QString());
    roster.Clear();
    QCOMPARE(view.LineCount(), 0);
    const kevrola::NameTable names{"Ann", "", "Ann", "Bob"};
    // Empty and repeated names are shown as they stand, each as its own line.
    roster.Show(&names, 4);
    QCOMPARE(view.PlainText(), QStringLiteral("Ann\n\nAnn\nBob"));
    roster.Show(&names, 2); // the count of the moment, not the table's size
    // Only the first two entries are shown: "Ann" and the empty name, hence the trailing '\n'.
    QCOMPARE(view.PlainText(), QStringLiteral("Ann\n"));
}

void MemoViewTest::drawsOnlyWhatIsOnScreen() {
    ShownView shown;
    ListLines lines(Numbered(100000));
    shown.view.SetSource(&lines);
    QCoreApplication::processEvents();
    // Lines in one screen, counting the bottom one; a page between 6 and 39 lines means the view
    // has a real size.
    const int page = int(shown.view.BottomLine()) + 1;
    QVERIFY(page > 5 && page < 40);
    // The scroll bar's range is counted in lines, so its value is the top line, as the jump to
    // 70000 confirms.
    QCOMPARE(shown.view.verticalScrollBar()->maximum(), 100000 - page + 1);

    // Scrolling far down reads the lines of the new screen, not those between.
    const qint64 before = lines.Reads();
    shown.view.verticalScrollBar()->setValue(70000);
    QCOMPARE(shown.view.TopLine(), 70000);
    shown.view.viewport()->repaint();
    // A repaint after the jump may read at most three pages of lines; reading the 70000 lines it
    // skipped would break this bound.
    QVERIFY2(lines.Reads() - before <= 3 * page,
             qPrintable(QString::number(lines.Reads() - before)));
    QCOMPARE(shown.view.LineAt(PointOf(shown.view, 70000)), 70000);
    // And scrolls no further than the last line at the bottom.
    shown.view.ScrollToLine(200000);
    QCOMPARE(shown.view.BottomLine(), 99999);
    QVERIFY(lines.Reads() < 10 * page);
}

void MemoViewTest::wrapsLongLinesWithoutAHorizontalBar() {
    ShownView shown;
    // A line of 12 × 27 characters with blanks to break at, and one of 300 characters with none.
    const QString words = QStringLiteral("many words that do not fit ").repeated(12);
    const QString unbroken = QString(300, QLatin1Char('x'));
    ListLines lines({QStringLiteral("short"), words, unbroken, QStringLiteral("after")});
    shown.view.SetSource(&lines);
    QCoreApplication::processEvents();
    QVERIFY(!shown.view.horizontalScrollBar()->isVisible());
    QCOMPARE(RowsOf(shown.view, 0), 1);
    QVERIFY(RowsOf(shown.view, 1) >= 5);
    QVERIFY(RowsOf(shown.view, 2) >= 3); // wrapped anywhere when there is no blank
    // Wrapping changes only how lines are drawn; PlainText still gives each source line whole.
    QCOMPARE(shown.view.PlainText(), QStringLiteral("short\n") + words + QLatin1Char('\n') +
                                         unbroken + QStringLiteral("\nafter"));

    // A narrower memo wraps into more rows.
    const int wide = RowsOf(shown.view, 1);
    // At 150 pixels wide the same line needs more rows than before.
    shown.view.resize(150, 225);
    QCoreApplication::processEvents();
    QVERIFY(RowsOf(shown.view, 1) > wide);
}

void MemoViewTest::followsTheEndUnlessScrolledUp() {
    ShownView shown;
    ListLines lines(Numbered(50));
    shown.view.SetFollowEnd(true);
    shown.view.SetSource(&lines);
    // 50 lines with following on: the last, 49, is at the bottom.
    QCOMPARE(shown.view.BottomLine(), 49);
    QVERIFY(shown.view.IsFollowing());

    lines.Add(Numbered(30, QStringLiteral("new ")));
    // 30 appended lines move the bottom to 79.
    QCOMPARE(shown.view.BottomLine(), 79);

    // Scrolled up to read: appends do not move the view.
    shown.view.ScrollToLine(10);
    QVERIFY(!shown.view.IsFollowing());
    lines.Add({QStringLiteral("later")});
    QCOMPARE(shown.view.TopLine(), 10);

    // Back at the end, it follows again.
    QTest::keyClick(&shown.view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(shown.view.BottomLine(), 80);
    QVERIFY(shown.view.IsFollowing());
    lines.Add({QStringLiteral("latest")});
    QCOMPARE(shown.view.BottomLine(), 81);
}

// The text is "alpha", "beta", an empty line, and "gamma", and the cursor starts at the beginning.
void MemoViewTest::keyboardSelectionAndCopy_data() {
    QTest::addColumn<QList<QKeySequence>>("keys");
    QTest::addColumn<QString>("copied");
    using K = QList<QKeySequence>;
    const QKeySequence shiftDown(Qt::SHIFT | Qt::Key_Down);
    const QKeySequence shiftRight(Qt::SHIFT | Qt::Key_Right);
    QTest::newRow("select all") << K{QKeySequence::SelectAll} << "alpha\nbeta\n\ngamma";
    // Two lines down ends at the start of the empty line, so only alpha and beta, each with its
    // line break, are copied.
    QTest::newRow("two lines down") << K{shiftDown, shiftDown} << "alpha\nbeta\n";
    QTest::newRow("three characters") << K{shiftRight, shiftRight, shiftRight} << "alp";
    // Shift+End takes "beta"; the first Shift+Right crosses its line break, and the second crosses
    // the empty line's break.
    QTest::newRow("to the end of a line, across the empty one")
        << K{QKeySequence(Qt::Key_Down), QKeySequence(Qt::SHIFT | Qt::Key_End), shiftRight,
             shiftRight}
        << "beta\n\n";
    QTest::newRow("to the end of the text")
        << K{QKeySequence(Qt::Key_Down), QKeySequence(Qt::Key_Down),
             QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_End)}
        << "\ngamma";
    // Plain Right drops the one-letter selection and moves one place, to the 'p' the last
    // Shift+Right takes.
    QTest::newRow("moving drops the selection")
        << K{shiftRight, QKeySequence(Qt::Key_Right), shiftRight} << "p";
}

void MemoViewTest::keyboardSelectionAndCopy() {
    QFETCH(QList<QKeySequence>, keys);
    ShownView shown;
    ListLines lines(
        {QStringLiteral("alpha"), QStringLiteral("beta"), QString(), QStringLiteral("gamma")});
    shown.view.SetSource(&lines);
    shown.view.setFocus();
    // Cleared so a copy that does nothing leaves an empty clipboard, not a value from an earlier
    // row.
    QGuiApplication::clipboard()->clear();
    for (const QKeySequence& key : keys)
        QTest::keySequence(&shown.view, key);
    QTest::keySequence(&shown.view, QKeySequence::Copy);
    QTEST(Clipboard(), "copied");
}

void MemoViewTest::mouseSelection() {
    ShownView shown;
    ListLines lines(Numbered(100));
    shown.view.SetSource(&lines);
    QCoreApplication::processEvents();
    QWidget* area = shown.view.viewport();
    QTest::mousePress(area, Qt::LeftButton, {}, PointOf(shown.view, 2));
    QTest::mouseMove(area, PointOf(shown.view, 4) + QPoint(200, 0));
    QTest::mouseRelease(area, Qt::LeftButton, {}, PointOf(shown.view, 4) + QPoint(200, 0));
    QVERIFY(shown.view.hasFocus());
    QCOMPARE(shown.view.SelectedText(), QStringLiteral("ine 2\nline 3\nline 4"));
    // Shift and a click extend it.
    QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier, PointOf(shown.view, 5));
    QVERIFY(shown.view.SelectedText().endsWith(QLatin1String("line 4\nl")));
    // A double click takes a word.
    QTest::mouseDClick(area, Qt::LeftButton, {}, PointOf(shown.view, 7));
    QCOMPARE(shown.view.SelectedText(), QStringLiteral("line"));

    // Dragging below the viewport scrolls on and selects as it goes.
    QTest::mousePress(area, Qt::LeftButton, {}, PointOf(shown.view, 0));
    QTest::mouseMove(area, QPoint(20, area->height() + 30));
    QTRY_VERIFY(shown.view.TopLine() > 5);
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(20, area->height() + 30));
    QVERIFY(shown.view.SelectedText().count(QLatin1Char('\n')) > 15);
}

void MemoViewTest::copyTakesCutLinesWhole() {
    ShownView shown;
    // A 100000-character line, too long to draw whole.
    const QString huge = QStringLiteral("0123456789").repeated(10000);
    ListLines lines({QStringLiteral("before"), huge, QStringLiteral("after")});
    shown.view.SetSource(&lines);
    shown.view.setFocus();
    QCoreApplication::processEvents();
    // The line is drawn in part, and the rest said to be there.
    QVERIFY(RowsOf(shown.view, 1) > 3);
    // The selection ends at MaxShownChars, the end of the drawn part, yet it yields the whole
    // line; Select All and Copy also take the line whole.
    shown.view.Select(Position{1, 0}, Position{1, MemoView::MaxShownChars});
    QCOMPARE(shown.view.SelectedText(), huge);
    QTest::keySequence(&shown.view, QKeySequence::SelectAll);
    QTest::keySequence(&shown.view, QKeySequence::Copy);
    QCOMPARE(Clipboard(), QStringLiteral("before\n") + huge + QStringLiteral("\nafter"));
}

void MemoViewTest::copyOfManyLinesComesInSlices() {
    ShownView shown;
    // Three times the copy slice, so the copy needs several slices.
    const QStringList all = Numbered(int(MemoView::CopyLinesAtOnce) * 3);
    ListLines lines(all);
    shown.view.SetSource(&lines);
    QSignalSpy copied(&shown.view, &MemoView::copied);
    // For the lines "line N", the first selected line keeps "ne 3" from its third character on,
    // and the last keeps "line", its first 4 characters.
    shown.view.Select(Position{3, 2}, Position{all.size() - 2, 4});
    shown.view.Copy();
    // Copy returns before it is done; the copied signal marks the end, and only then is the
    // clipboard checked.
    QVERIFY(shown.view.IsCopying());
    QVERIFY(copied.wait(10000));
    QStringList expected = all.mid(3, all.size() - 2 - 3 + 1);
    expected.first() = expected.first().mid(2);
    expected.last() = expected.last().left(4);
    QCOMPARE(Clipboard(), expected.join(QLatin1Char('\n')));

    // Lines that change under a copy end it.
    shown.view.SelectAll();
    shown.view.Copy();
    // Replacing the source's lines while a copy is under way must stop the copy at once.
    lines.Replace({QStringLiteral("other")});
    QVERIFY(!shown.view.IsCopying());
}

void MemoViewTest::contextMenuCopies() {
    ShownView shown;
    ListLines lines(Numbered(10));
    shown.view.SetSource(&lines);
    QGuiApplication::clipboard()->clear();
    QStringList entries;
    // Starts at -2 so a signal that never fires fails the comparison with 1.
    qsizetype over = -2;
    connect(&shown.view, &MemoView::contextMenuAboutToShow, this, [&](QMenu* menu, qsizetype line) {
        over = line;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                entries << action->text() + (action->isEnabled() ? "" : " (off)");
        // Copy, once the menu is up.
        QTimer::singleShot(0, menu, [menu] {
            menu->actions().first()->trigger();
            menu->close();
        });
    });
    const QPoint at = PointOf(shown.view, 1);
    // Sent without a selection, the menu must offer Copy disabled.
    QContextMenuEvent none(QContextMenuEvent::Mouse, at, shown.view.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(shown.view.viewport(), &none);
    QCOMPARE(entries, (QStringList{"&Copy (off)", "Select All"}));
    QCOMPARE(over, 1);

    entries.clear();
    shown.view.Select(Position{1, 0}, Position{2, 6});
    QContextMenuEvent some(QContextMenuEvent::Mouse, at, shown.view.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(shown.view.viewport(), &some);
    QCOMPARE(entries, (QStringList{"&Copy", "Select All"}));
    QCOMPARE(Clipboard(), QStringLiteral("line 1\nline 2"));
}

void MemoViewTest::usesTheWindowsLook() {
    ShownView shown;
    QFont font(QStringLiteral("Sans Serif"), 14);
    // Colours set on the window, not on the view, must reach the view along with the font.
    QPalette colours = shown.window.palette();
    colours.setColor(QPalette::Base, QColor(0x20, 0x40, 0x60));
    colours.setColor(QPalette::Highlight, QColor(0xc0, 0x10, 0x10));
    shown.window.setFont(font);
    shown.window.setPalette(colours);
    ListLines lines(Numbered(20));
    shown.view.SetSource(&lines);
    QCOMPARE(shown.view.font(), font);
    shown.view.Select(Position{0, 0}, Position{0, 6});
    const QImage image = shown.view.viewport()->grab().toImage();
    // Taken near the bottom-right corner, away from the text, where only the base colour is
    // painted.
    QCOMPARE(image.pixelColor(image.width() - 3, image.height() - 3), QColor(0x20, 0x40, 0x60));
    const QPoint inSelection = PointOf(shown.view, 0) + QPoint(0, -2);
    int highlighted = 0;
    for (int x = inSelection.x(); x < inSelection.x() + 20; ++x)
        highlighted += image.pixelColor(x, inSelection.y()) == QColor(0xc0, 0x10, 0x10);
    QVERIFY(highlighted > 0);
}

void MemoViewTest::boldLinesStandOut() {
    ShownView shown;
    // The same text twice, with only the second line bold, so any difference in ink comes from the
    // weight alone.
    ListLines lines({QStringLiteral("Watched Player"), QStringLiteral("Watched Player")});
    lines.SetBold(1);
    shown.view.SetSource(&lines);
    const QImage image = shown.view.viewport()->grab().toImage();
    const int row = shown.view.fontMetrics().lineSpacing();
    // Each strip is one line spacing high, centred on its line's first row.
    const QImage first = image.copy(0, PointOf(shown.view, 0).y() - row / 2, image.width(), row);
    const QImage second = image.copy(0, PointOf(shown.view, 1).y() - row / 2, image.width(), row);
    QVERIFY2(DarkPixels(second) > DarkPixels(first),
             qPrintable(QStringLiteral("%1 vs %2").arg(DarkPixels(second)).arg(DarkPixels(first))));
}

QTEST_MAIN(MemoViewTest)
#include "MemoViewTest.moc"
