/*
 * Tests the find bar, which narrows a memo to the lines that contain the typed text, ignoring
 * case. Most cases build a FindRig: a page holding a MemoView over a ListLines source, with a
 * FindBar over both. Type opens the bar and sets its text, which starts a FilteredLines search.
 * Done waits for that search to end. The checks then read what the memo shows, the bar's status
 * and where the memo is scrolled. The last case runs the whole window through DesktopRig and opens
 * the bar with Ctrl+F in each tab.
 */
#include "gui/DesktopRig.h"
#include "gui/TestLines.h"
#include "gui/memo/FindBar.h"

#include <QScrollBar>

using kevrola::FilteredLines;
using kevrola::FindBar;
using kevrola::Form2;
using kevrola::MemoView;
using kevrola::test::DesktopRig;
using kevrola::test::ListLines;
using kevrola::test::Numbered;
using kevrola::test::Roster;

namespace {

// A memo on a page with its find bar, as in a tab of the window.
struct FindRig {
    explicit FindRig(QStringList lines, bool followEnd = false) : source(std::move(lines)) {
        page.resize(249, 225);
        // The memo starts out filling the page; with the bar open it must be shorter, and once the
        // bar closes it must be back to exactly this rect.
        memo.setGeometry(page.rect());
        // Set before the source, so a following memo starts at the last line.
        memo.SetFollowEnd(followEnd);
        memo.SetSource(&source);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
    }
    void Type(const QString& text) {
        // Opened before the text is set, so the text change reaches an open bar.
        bar.Open();
        bar.Edit()->setText(text);
    }
    bool Done() {
        // Filter() is checked for null first, so a bar with no filter yet keeps the wait going;
        // false after 10 s makes the caller's QVERIFY fail.
        return QTest::qWaitFor([this] { return bar.Filter() && !bar.Filter()->Searching(); },
                               10000);
    }

    // Declared first so it exists before the memo and bar that take it as parent, and is destroyed
    // after them.
    QWidget page;
    MemoView memo{&page};
    FindBar bar{&memo, &page};
    // Filled from the constructor argument and handed to the memo by address, so it must outlive
    // the memo's use of it.
    ListLines source;
};

} // namespace

class FindTest : public QObject {
    Q_OBJECT

private slots:
    void matchesAsQStringDoes();
    void showsOnlyTheLinesThatContainTheText_data();
    void showsOnlyTheLinesThatContainTheText();
    void resultsComeAsTheyAreFound();
    void typingOnStartsAnew();
    void escapeReturnsToTheLineTheUserWasOn_data();
    void escapeReturnsToTheLineTheUserWasOn();
    void newLinesAreSearchedToo();
    void ctrlFInEachTab();
};

// Every needle is tried against every text, 14 by 13 pairs, with QString::contains as the judge;
// the empty text and a one-letter text cover the shortest inputs.
void FindTest::matchesAsQStringDoes() {
    // The fast way through lines of ASCII must find what QString finds, also
    // where letters outside ASCII fold into it (Kelvin sign, long s).
    const QStringList texts{"New user:Kelvin",
                            "new USER:kelvin",
                            "\u212Aelvin",
                            "Stra\u00DFe",
                            "strasse",
                            "\u017Fun",
                            "sun",
                            "\u00C4rger",
                            "\u00E4rger",
                            "arger",
                            "",
                            "k",
                            "x\u212A"};
    const QStringList needles{"kelvin",  "KELVIN",  "\u212A", "k",       "\u017F", "S",      "sun",
                              "\u00E4r", "\u00C4R", "ar",     "strasse", "\u00DF", "user:k", "z"};
    for (const QString& needle : needles) {
        const kevrola::TextMatcher matcher(needle);
        for (const QString& text : texts)
            QVERIFY2(matcher.Matches(text) == text.contains(needle, Qt::CaseInsensitive),
                     qPrintable(QStringLiteral("'%1' in '%2'").arg(needle, text)));
    }
}

void FindTest::showsOnlyTheLinesThatContainTheText_data() {
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("status");
    QTest::newRow("in any case") << "new USER"
                                 << QStringList{"1] New user:Ann", "3] new user:ÄRGER"}
                                 << "2 lines";
    QTest::newRow("letters beyond ASCII")
        << "ärger" << QStringList{"3] new user:ÄRGER"} << "1 line";
    QTest::newRow("Greek final sigma folds like sigma")
        << "ΟΔΟΣ" << QStringList{"4] Delete game:οδος", "5] Delete game:οδοσ"} << "2 lines";
    QTest::newRow("no line") << "nobody" << QStringList{} << "No line contains it";
}

// PlainText joins the shown lines with '\n', so an empty result must give the empty string and a
// line count of 0.
void FindTest::showsOnlyTheLinesThatContainTheText() {
    QFETCH(QString, needle);
    QFETCH(QStringList, shown);
    FindRig rig({"1] New user:Ann", "2] Delete user:Bob", "3] new user:ÄRGER",
                 "4] Delete game:οδος", "5] Delete game:οδοσ"});
    rig.Type(needle);
    QVERIFY(rig.Done());
    QCOMPARE(rig.memo.LineCount(), shown.size());
    QCOMPARE(rig.memo.PlainText(), shown.join(QLatin1Char('\n')));
    QTEST(rig.bar.Status(), "status");
}

// With 400000 lines and the end in sight, the first progress signal must come while the search
// still runs and already hold the last source line.
void FindTest::resultsComeAsTheyAreFound() {
    // Newest first in a memo that keeps its end in sight.
    FindRig rig(Numbered(400000, QStringLiteral("entry ")), true);
    rig.Type(QStringLiteral("9"));
    FilteredLines* filter = rig.bar.Filter();
    QVERIFY(filter->Searching());
    // What the user sees when the first results are in.
    bool first = true;
    bool stillSearching = false;
    QString status;
    qsizetype newest = -1;
    connect(filter, &FilteredLines::progress, this, [&] {
        // Only the first progress that brings at least one result is recorded; later ones leave
        // the captured values alone.
        if (!first || filter->Count() == 0)
            return;
        first = false;
        stillSearching = filter->Searching();
        status = rig.bar.Status();
        // SourceLine maps a filtered row back to its source index, so the newest row found first
        // must map to 399999.
        newest = filter->SourceLine(filter->Count() - 1);
    });
    QVERIFY(rig.Done());
    QVERIFY(stillSearching);
    QVERIFY2(status.startsWith(QStringLiteral("Searching… ")), qPrintable(status));
    QCOMPARE(newest, 399999);
    // Every number with a 9 among 0..399999: 400000 less those without one.
    int without = 1;
    for (int digits = 0; digits < 5; ++digits)
        without *= 9;
    without *= 4; // the leading digit of 0..399999 is 0 to 3
    QCOMPARE(rig.memo.LineCount(), 400000 - without);
    // The following memo stays at the end of the finished results.
    QCOMPARE(rig.memo.BottomLine(), rig.memo.LineCount() - 1);
    QCOMPARE(rig.bar.Status(), QStringLiteral("%1 lines").arg(400000 - without));
}

void FindTest::typingOnStartsAnew() {
    FindRig rig(Numbered(300000));
    rig.Type(QStringLiteral("1"));
    QVERIFY(rig.bar.Filter()->Searching());
    // The next letter before the first search is done: only its own results.
    rig.bar.Edit()->setText(QStringLiteral("12345"));
    QVERIFY(rig.Done());
    const QStringList shown = rig.memo.PlainText().split(QLatin1Char('\n'));
    QCOMPARE(shown,
             (QStringList{"line 12345", "line 112345", "line 123450", "line 123451", "line 123452",
                          "line 123453", "line 123454", "line 123455", "line 123456", "line 123457",
                          "line 123458", "line 123459", "line 212345"}));
}

void FindTest::escapeReturnsToTheLineTheUserWasOn_data() {
    QTest::addColumn<bool>("follow");
    QTest::addColumn<bool>("pick");  // click a result before leaving
    QTest::addColumn<bool>("clear"); // leave by clearing the text, not Esc
    QTest::newRow("scrolled, Esc") << false << false << false;
    QTest::newRow("scrolled, cleared") << false << false << true;
    QTest::newRow("a result picked, Esc") << false << true << false;
    QTest::newRow("following the end, Esc") << true << false << false;
}

// Each row checks where the memo lands once the search is left: the line the user scrolled to, the
// picked result's source line, or the end when following.
void FindTest::escapeReturnsToTheLineTheUserWasOn() {
    QFETCH(bool, follow);
    QFETCH(bool, pick);
    QFETCH(bool, clear);
    FindRig rig(Numbered(5000), follow);
    if (!follow)
        rig.memo.ScrollToLine(1200);
    const qsizetype top = rig.memo.TopLine();
    rig.Type(QStringLiteral("line 3"));
    QVERIFY(rig.Done());
    // The open bar takes room from the page, so the memo must be shorter than the page.
    QVERIFY(rig.memo.geometry().height() < rig.page.height());
    if (pick) {
        rig.memo.ScrollToLine(5);
        // The vertical middle of the first row, so the click lands on filtered row 5.
        const int y = MemoView::Margin + rig.memo.fontMetrics().height() / 2;
        QTest::mouseClick(rig.memo.viewport(), Qt::LeftButton, {}, QPoint(10, y));
    }
    // Taken while the filter still exists, because leaving the search hands the memo back its full
    // source.
    const qsizetype picked = pick ? rig.bar.Filter()->SourceLine(5) : -1;
    if (clear) {
        // Clearing the text returns to the full source but leaves the bar open; Esc closes the
        // bar, and the memo then fills the page again.
        rig.bar.Edit()->clear();
        QVERIFY(rig.bar.IsOpen());
    } else {
        // After the click the memo holds focus, so Esc is sent there; otherwise it goes to the
        // bar's edit.
        QTest::keyClick(pick ? static_cast<QWidget*>(&rig.memo) : rig.bar.Edit(), Qt::Key_Escape);
        QVERIFY(!rig.bar.IsOpen());
        QCOMPARE(rig.memo.geometry(), rig.page.rect());
    }
    QCOMPARE(rig.memo.Source(), &rig.source);
    QCOMPARE(rig.memo.LineCount(), 5000);
    if (pick)
        QCOMPARE(rig.memo.TopLine(), picked);
    else if (follow)
        QCOMPARE(rig.memo.BottomLine(), 4999);
    else
        QCOMPARE(rig.memo.TopLine(), top);
}

void FindTest::newLinesAreSearchedToo() {
    FindRig rig(Numbered(100), true);
    rig.Type(QStringLiteral("new"));
    QVERIFY(rig.Done());
    QCOMPARE(rig.memo.LineCount(), 0);
    rig.source.Add({QStringLiteral("a new one"), QStringLiteral("old"), QStringLiteral("NEW")});
    QVERIFY(rig.Done());
    // Retried because appended lines are searched after Add returns.
    QTRY_COMPARE(rig.memo.PlainText(), QStringLiteral("a new one\nNEW"));
}

// A log file of two lines and a roster of two servers and three users fill the Log, Servers and
// Users memos; the Users memo shows 3 lines once the window is open.
void FindTest::ctrlFInEachTab() {
    DesktopRig rig;
    rig.WriteFile("log.txt", "03/14/2024[12:00:00] New user:Ann\r\n"
                             "03/14/2024[12:00:01] New user:Bob\r\n");
    rig.server.SetStatusBody(Roster({"Arena", "Dune"}, {"Ann", "Bob", "Annie"}));
    QVERIFY(rig.StartAndPoll());
    rig.form->OpenClick();
    QTRY_COMPARE(Form2->Memo2->LineCount(), 3);

    struct Tab {
        MemoView* memo;
        const char* needle;
        QString shown;
    };
    // Each entry's place in the list is the tab index selected for it: Users first, then Servers,
    // then the log.
    const QList<Tab> tabs{
        {Form2->Memo2, "ann", "Ann\nAnnie"},
        {Form2->Memo3, "DUNE", "Dune"},
        {Form2->Memo1, "bob", "03/14/2024[12:00:01] New user:Bob\nD[T] New user:Bob"}};
    for (int i = 0; i < tabs.size(); ++i) {
        Form2->PageControl1->setCurrentIndex(i);
        // Ctrl+F is sent to the window, and the bar of the current tab must open with focus in its
        // edit.
        QTest::keySequence(Form2, QKeySequence::Find);
        FindBar* bar = Form2->Finder(tabs[i].memo);
        QVERIFY(bar->IsOpen());
        QVERIFY(bar->Edit()->hasFocus());
        // Typed one key at a time, so each letter starts a new search before the last result is
        // checked.
        QTest::keyClicks(bar->Edit(), QLatin1String(tabs[i].needle));
        QTRY_COMPARE(tabs[i].memo->PlainText(), tabs[i].shown);
    }

    // A poll refills the Users tab under its filter.
    rig.server.SetStatusBody(Roster({"Arena"}, {"Bob", "Annie", "Hannah"}));
    QVERIFY(rig.Poll());
    // "ann" now matches Annie and Hannah but not Bob; Esc brings back the whole new roster, not
    // the old one.
    QTRY_COMPARE(Form2->Memo2->PlainText(), QStringLiteral("Annie\nHannah"));
    QTest::keyClick(Form2->Finder(Form2->Memo2)->Edit(), Qt::Key_Escape);
    QTRY_COMPARE(Form2->Memo2->PlainText(), QStringLiteral("Bob\nAnnie\nHannah"));
}

QTEST_MAIN(FindTest)
#include "FindTest.moc"
