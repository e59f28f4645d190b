/*
 * Drives the statistics window through a desktop rig. A fake server serves a status body, the rig
 * starts and polls, and each test checks the global Form2: its summary label, its three name tabs,
 * and the history pane fed from log.txt. Tests follow one order: set the status body, start and
 * poll, open the window with OpenClick if needed, then change the body and poll again. The name
 * tabs fill on a timer, so they are checked with QTRY_ waits, while the summary label is compared
 * at once. The history source loads the log in the background, so some tests first wait until it
 * reports indexed or idle.
 */
#include "gui/DesktopRig.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

using kevrola::Form2;
using kevrola::MemoView;
using kevrola::Monitor;
using kevrola::TForm2;
using kevrola::test::DesktopRig;
using kevrola::test::Roster;

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name without the suffix.
class StatisticsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void designValues();
    void tabsAfterPolls_data();
    void tabsAfterPolls();
    void historyHoldsTheLogThenEachPollOnce();
    void pollsDuringTheLoadComeAfterTheLog();
    void closeBoxHides();
    void tabBarMenuOpensTheActivityWindow();
    void panesKeepTheWidthTheyHadBeforeShowing();
    void aPollWithoutChangesDoesNotReadTheTables();
    void badNames_data();
    void badNames();
    void historyKeepsItsNewestLineInSight();
    void historyCopiesAcrossManyLines();
};

namespace {

// Builds `count` distinct user names numbered from zero; Users(3) gives "player 0", "player 1",
// "player 2".
QList<QByteArray> Users(int count) {
    QList<QByteArray> users;
    for (int i = 0; i < count; ++i)
        users << "player " + QByteArray::number(i);
    return users;
}

} // namespace

// Checks the designed layout while the window is still hidden, since StartAndPoll creates Form2
// without showing it.
void StatisticsWindowTest::designValues() {
    DesktopRig rig;
    rig.server.SetStatusBody(Roster({}, {}));
    QVERIFY(rig.StartAndPoll());
    TForm2* w = Form2;
    QVERIFY(w);
    QVERIFY(!w->isVisible());

    QCOMPARE(w->windowTitle(), QStringLiteral("Statistics"));
    QCOMPARE(w->size(), QSize(257, 301));
    // Minimum and maximum equal to the size make the window fixed-size.
    QCOMPARE(w->minimumSize(), QSize(257, 301));
    QCOMPARE(w->maximumSize(), QSize(257, 301));
    const Qt::WindowFlags flags = w->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(w->pos(), QPoint(108, 90));

    QCOMPARE(w->Label1->pos(), QPoint(16, 17));
    QCOMPARE(w->PageControl1->geometry(), QRect(0, 40, 257, 257));
    QCOMPARE(w->PageControl1->currentIndex(), 0);
    // Pairs are in tab order, so tab 0 is Memo2, tab 1 is Memo3 and tab 2, the history, is Memo1;
    // the memo numbers do not follow the tabs.
    const QList<std::pair<QString, MemoView*>> tabs{{QStringLiteral("Users"), w->Memo2},
                                                    {QStringLiteral("Games"), w->Memo3},
                                                    {QStringLiteral("History"), w->Memo1}};
    // The design's three tabs and no more: none is cut short or scrolled to.
    QCOMPARE(w->PageControl1->count(), tabs.size());
    // A tab bar whose preferred width fits the page control needs no scroll buttons and elides no
    // label.
    QVERIFY(w->PageControl1->tabBar()->sizeHint().width() <= w->PageControl1->width());
    for (int i = 0; i < tabs.size(); ++i) {
        QCOMPARE(w->PageControl1->tabText(i), tabs[i].first);
        MemoView* memo = tabs[i].second;
        QCOMPARE(memo->parentWidget(), w->PageControl1->widget(i));
        QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // Vertical scrolling stays possible even though horizontal scrolling is switched off, so
        // long names must wrap.
        QVERIFY(memo->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff);
    }
    // Nothing shown yet: each pane holds its one designed empty line.
    QCOMPARE(w->Memo2->LineCount(), 1);
    QCOMPARE(w->Memo2->PlainText(), QString());
    QCOMPARE(w->Memo3->PlainText(), QString());
    // With an empty roster and no log file, the history pane holds only its designed empty line,
    // which reads back as an empty string.
    QCOMPARE(rig.History(), QString());
}

// Each row gives the status body for the first poll, the body for the second, whether the window
// is opened between them, and the expected Users text, Games text and summary label.
void StatisticsWindowTest::tabsAfterPolls_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("users");
    QTest::addColumn<QString>("games");
    QTest::addColumn<QString>("summary");

    // Roster takes the games first and the users second, as the expected Games and Users columns
    // show.
    const QByteArray two = Roster({"Arena"}, {"Ann", "Bob"});
    QTest::newRow("changes, window open")
        << two << Roster({"Arena", "Dune"}, {"Bob", "Cy"}) << true << "Bob\nCy"
        << "Arena\nDune"
        << "Users:2 Games:2";
    // Hidden, the window still takes the new roster; an empty game list shows as empty text.
    QTest::newRow("changes, window hidden") << two << Roster({}, {"Cy"}) << false << "Cy"
                                            << ""
                                            << "Users:1 Games:0";
    // The same body twice: the tabs keep what the first poll put there.
    QTest::newRow("no changes") << two << two << true << "Ann\nBob"
                                << "Arena"
                                << "Users:2 Games:1";
    QList<QByteArray> twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << "u" + QByteArray::number(i);
    // Games listed as g3, g1, g2 must come out in that order, not sorted.
    QTest::newRow("twelve users, three games, in table order")
        << two << Roster({"g3", "g1", "g2"}, twelve) << false
        << QString::fromLatin1(twelve.join('\n')) << "g3\ng1\ng2"
        << "Users:12 Games:3";
    QTest::newRow("everyone gone") << two << Roster({}, {}) << true << ""
                                   << ""
                                   << "Users:0 Games:0";
    // Names are in the local 8-bit encoding: UTF-8 on the Unix desktops, the ANSI code page on
    // Windows, where these bytes are other letters.
    if (QString::fromLocal8Bit("\xd0\xaf") == QString(QChar(0x42f)))
        QTest::newRow("names are shown as UTF-8")
            << two << Roster({"Бой"}, {"Öz"}) << true << QStringLiteral("Öz")
            << QStringLiteral("Бой") << "Users:1 Games:1";
}

// The first poll fills the window from `before`; opening comes between the polls, so the second
// poll is checked on a visible or a hidden window as the row asks.
void StatisticsWindowTest::tabsAfterPolls() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, open);
    QFETCH(QString, users);
    QFETCH(QString, games);
    QFETCH(QString, summary);

    DesktopRig rig;
    rig.server.SetStatusBody(before);
    QVERIFY(rig.StartAndPoll());
    if (open)
        rig.form->OpenClick();
    rig.server.SetStatusBody(after);
    QVERIFY(rig.Poll());

    // The summary at once, the name tabs at the fill timer's tick.
    QCOMPARE(Form2->Label1->text(), summary);
    QTRY_COMPARE(Form2->Memo2->PlainText(), users);
    QTRY_COMPARE(Form2->Memo3->PlainText(), games);
    // Polling never shows the window by itself: it is visible only if the row opened it.
    QCOMPARE(Form2->isVisible(), open);
}

// The history pane starts with the existing log, then adds each change exactly once, however often
// the window is shown or hidden.
void StatisticsWindowTest::historyHoldsTheLogThenEachPollOnce() {
    DesktopRig rig;
    // Line ends of every kind, and a last line cut short by a crash.
    rig.WriteFile("log.txt", "old 1\r\nold 2\nold 3\rold 4");
    rig.server.SetStatusBody(Roster({"Arena"}, {"Ann"}));
    QVERIFY(rig.StartAndPoll());
    // An empty first line, then the four log lines with each kind of line end split the same way,
    // then the first poll's game and user entries.
    const QString start = QStringLiteral("\nold 1\nold 2\nold 3\nold 4\n"
                                         "D[T] New game:Arena\nD[T] New user:Ann");
    QCOMPARE(rig.History(), start);

    // Showing, hiding and showing again adds nothing.
    for (int i = 0; i < 3; ++i) {
        rig.form->OpenClick();
        rig.form->OpenClick();
        rig.form->HideClick();
    }
    QCOMPARE(rig.History(), start);

    rig.server.SetStatusBody(Roster({"Arena"}, {"Ann", "Bob"}));
    QVERIFY(rig.Poll());
    // The second poll adds only Bob; Ann and Arena are unchanged and log nothing.
    const QString afterBob = start + QStringLiteral("\nD[T] New user:Bob");
    QCOMPARE(rig.History(), afterBob);
    rig.form->OpenClick();
    QCOMPARE(rig.History(), afterBob);

    // No changes, then a poll that fails on a status file without its sections.
    QVERIFY(rig.Poll());
    // The spy is made before the timer slot fires, so the pollFailed signal cannot be missed; the
    // wait gives up after five seconds.
    QSignalSpy failed(rig.form->Monitor1, &Monitor::pollFailed);
    rig.server.SetStatusBody("no sections here\r\n");
    rig.form->Monitor1->Timer1Timer();
    QVERIFY(failed.wait(5000));
    rig.form->HideClick();
    rig.form->OpenClick();
    QCOMPARE(rig.History(), afterBob);

    // Dropping Arena and Ann logs the game deletion before the user deletion.
    rig.server.SetStatusBody(Roster({}, {"Bob"}));
    QVERIFY(rig.Poll());
    QCOMPARE(rig.History(),
             afterBob + QStringLiteral("\nD[T] Delete game:Arena\nD[T] Delete user:Ann"));
    // The log file itself is still written the usual way.
    QCOMPARE(rig.ReadFile("log.txt"), QByteArray("old 1\r\nold 2\nold 3\rold 4\r\n"
                                                 "D[T] New game:Arena\r\nD[T] New user:Ann\r\n"
                                                 "D[T] New user:Bob\r\n"
                                                 "D[T] Delete game:Arena\r\n"
                                                 "D[T] Delete user:Ann\r\n"));
}

// The first poll's entry must come after the whole log in the history pane, even when that poll
// finishes while the log is still being indexed.
void StatisticsWindowTest::pollsDuringTheLoadComeAfterTheLog() {
    DesktopRig rig;
    // 20000 lines make indexing slow enough, with the slicing set below, to still be running when
    // the first poll completes.
    const int lines = 20000;
    QByteArray log;
    for (int i = 0; i < lines; ++i)
        log += "line " + QByteArray::number(i) + "\r\n";
    rig.WriteFile("log.txt", log);
    rig.server.SetStatusBody(Roster({}, {"Ann"}));
    rig.Start();
    // Small slices with a rest between them keep the log indexing while the
    // initial poll appends to the same file.
    kevrola::HistoryLines::SetDefaultIndexOptions({4096, std::chrono::milliseconds(5)});
    // Restores the default index options when the test returns, even on an early return from a
    // failed check, so other tests index normally.
    auto restore = qScopeGuard([] { kevrola::HistoryLines::SetDefaultIndexOptions({}); });
    bool loadingDuringPoll = false;
    bool polled = false;
    // Records, at the moment the first poll completes, whether the history source was still
    // indexing.
    connect(rig.form->Monitor1, &Monitor::initialPollCompleted, this, [&] {
        loadingDuringPoll = !Form2->HistorySource->Indexed();
        polled = true;
    });
    QVERIFY(kevrola::test::WaitUntil([&] { return polled; }));
    QVERIFY2(loadingDuringPoll, "the log was loaded before the poll; make it longer");

    const QStringList shown = rig.History().split(QLatin1Char('\n'));
    // One empty line, the 20000 log lines and one poll entry give 20002 lines.
    QCOMPARE(shown.size(), 1 + lines + 1);
    QCOMPARE(shown.first(), QString());
    QCOMPARE(shown[1], QStringLiteral("line 0"));
    QCOMPARE(shown[lines], QStringLiteral("line %1").arg(lines - 1));
    QCOMPARE(shown.last(), QStringLiteral("D[T] New user:Ann"));
    QVERIFY(rig.ReadFile("log.txt").endsWith("\r\nD[T] New user:Ann\r\n"));
}

// Closing the window hides it and keeps the same Form2 object, which later polls keep updating.
void StatisticsWindowTest::closeBoxHides() {
    DesktopRig rig;
    rig.server.SetStatusBody(Roster({}, {"Ann"}));
    QVERIFY(rig.StartAndPoll());
    rig.form->OpenClick();
    QVERIFY(Form2->isVisible());
    TForm2* window = Form2;
    // close() must report that the close was accepted, and the window must end hidden rather than
    // destroyed.
    QVERIFY(Form2->close());
    QVERIFY(!Form2->isVisible());
    QCOMPARE(Form2, window);

    // Polling goes on and still refreshes the hidden window.
    rig.server.SetStatusBody(Roster({}, {"Bob"}));
    QVERIFY(rig.Poll());
    QCOMPARE(Form2->Label1->text(), QStringLiteral("Users:1 Games:0"));
    QTRY_COMPARE(Form2->Memo2->PlainText(), QStringLiteral("Bob"));
}

// The tab bar's one-entry menu opens the Activity window on demand.
void StatisticsWindowTest::tabBarMenuOpensTheActivityWindow() {
    DesktopRig rig;
    rig.server.SetStatusBody(Roster({}, {"Ann"}));
    QVERIFY(rig.StartAndPoll());
    rig.form->OpenClick();
    QMenu* menu = Form2->TabMenu();
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Activity…"));
    // Where the user asks for it: a right click on the tab bar.
    QTabBar* bar = Form2->PageControl1->tabBar();
    // Emits the tab bar's context-menu signal directly at the centre of tab 1, standing in for a
    // right click there.
    emit bar->customContextMenuRequested(bar->tabRect(1).center());
    QVERIFY(menu->isVisible());
    menu->hide();
    // No Activity window exists until its menu entry is triggered.
    QVERIFY(!rig.form->Activity());
    menu->actions()[0]->trigger();
    QVERIFY(rig.form->Activity());
    QVERIFY(rig.form->Activity()->isVisible());
    QCOMPARE(rig.form->Activity()->windowTitle(), QStringLiteral("Activity"));
    // The statistics window keeps its design.
    QCOMPARE(Form2->size(), QSize(257, 301));
    QVERIFY(Form2->isVisible());
}

// Widths are taken while the window is hidden; showing it and switching to each tab must not
// change them.
void StatisticsWindowTest::panesKeepTheWidthTheyHadBeforeShowing() {
    // A pane whose width changes lays out every line it holds again, which
    // with a long history froze the window the first time a tab was shown.
    DesktopRig rig;
    rig.server.SetStatusBody(Roster({"Arena"}, {"Ann"}));
    QVERIFY(rig.StartAndPoll());
    const QList<MemoView*> memos{Form2->Memo2, Form2->Memo3, Form2->Memo1};
    QList<int> widths;
    for (MemoView* memo : memos)
        widths << memo->viewport()->width();
    rig.form->OpenClick();
    for (int i = 0; i < memos.size(); ++i) {
        Form2->PageControl1->setCurrentIndex(i);
        // Lets the tab switch and its layout run before the width is compared.
        QCoreApplication::processEvents();
        QCOMPARE(memos[i]->viewport()->width(), widths[i]);
        // And the pane still fills its page.
        QCOMPARE(memos[i]->geometry(), Form2->PageControl1->widget(i)->rect());
    }
}

// Counts how many user lines the Users pane reads from its source on each poll.
void StatisticsWindowTest::aPollWithoutChangesDoesNotReadTheTables() {
    DesktopRig rig;
    const QByteArray roster = Roster({"Arena"}, Users(10000));
    rig.server.SetStatusBody(roster);
    QVERIFY(rig.StartAndPoll());
    kevrola::LineSource* users = Form2->Memo2->Source();

    // Hidden, the tabs are not drawn, and nothing is read.
    qint64 before = users->Reads();
    QVERIFY(rig.Poll());
    // The fill timer stops once the tabs have been filled, so waiting for it lets the poll's
    // refresh finish.
    QVERIFY(QTest::qWaitFor([] { return !Form2->Timer1->isActive(); }));
    QCoreApplication::processEvents();
    // Hidden: no line is read, yet the pane still reports all 10000 lines, so the count is known
    // without reading them.
    QCOMPARE(users->Reads() - before, 0);
    QCOMPARE(Form2->Memo2->LineCount(), 10000);

    // Shown, a poll costs the lines of a screen or two, not the table.
    rig.form->OpenClick();
    QVERIFY(QTest::qWaitForWindowExposed(Form2));
    QVERIFY(QTest::qWaitFor([] { return !Form2->Timer1->isActive(); }));
    QCoreApplication::processEvents();
    // The visible line count; with top 0 and bottom 14 it is 15, which allows at most 45 reads.
    const int screen = int(Form2->Memo2->BottomLine() - Form2->Memo2->TopLine()) + 1;
    before = users->Reads();
    QVERIFY(rig.Poll());
    QVERIFY(QTest::qWaitFor([] { return !Form2->Timer1->isActive(); }));
    QCoreApplication::processEvents();
    const qint64 read = users->Reads() - before;
    QVERIFY2(read > 0 && read <= 3 * screen,
             qPrintable(QStringLiteral("%1 lines read, %2 on screen").arg(read).arg(screen)));
    // The pane keeps the same source object across polls instead of replacing it.
    QCOMPARE(Form2->Memo2->Source(), users);
}

// Rows of user names that are not valid UTF-8, very long, empty or repeated.
void StatisticsWindowTest::badNames_data() {
    QTest::addColumn<QList<QByteArray>>("names");
    const QByteArray huge(100000, 'n');
    QTest::newRow("invalid UTF-8") << QList<QByteArray>{"ok", "\xff\xfe\xc3",
                                                        "Bad\x80"
                                                        "Byte"};
    QTest::newRow("a name of 100,000 bytes") << QList<QByteArray>{"before", huge, "after"};
    // Empty names and a second "Ann" must each stay a line of their own.
    QTest::newRow("empty after the comma, and twice") << QList<QByteArray>{"", "Ann", "", "Ann"};
}

// Expected text is decoded with fromLocal8Bit, the same decoding the panes are expected to use.
void StatisticsWindowTest::badNames() {
    QFETCH(QList<QByteArray>, names);
    DesktopRig rig;
    rig.server.SetStatusBody(Roster({}, {"first"}));
    QVERIFY(rig.StartAndPoll());
    rig.form->OpenClick();
    rig.server.SetStatusBody(Roster({}, names));
    QVERIFY(rig.Poll());
    QStringList expected;
    for (const QByteArray& name : names)
        expected << QString::fromLocal8Bit(name);
    QTRY_COMPARE(Form2->Memo2->LineCount(), names.size());
    QCOMPARE(Form2->Memo2->PlainText(), expected.join(QLatin1Char('\n')));
    // A name longer than the memo is wide wraps: a few rows below its first,
    // the same line still.
    for (qsizetype line = 0; line < names.size(); ++line) {
        // Only the 100,000-byte name is long enough to be checked for wrapping.
        if (names[line].size() < 1000)
            continue;
        Form2->Memo2->ScrollToLine(line);
        const int row = Form2->Memo2->fontMetrics().lineSpacing();
        // After ScrollToLine, a point four rows below the top margin must still belong to the long
        // line, so that line must wrap over at least five rows.
        QCOMPARE(Form2->Memo2->LineAt(QPoint(10, MemoView::Margin + 4 * row)), line);
    }
    // Drawn and copied as they are.
    QVERIFY(!Form2->grab().isNull());
    Form2->Memo2->SelectAll();
    Form2->Memo2->Copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), expected.join(QLatin1Char('\n')));
    // And the history lines carry the bytes.
    QVERIFY(rig.ReadFile("log.txt").contains("D[T] New user:" + names[1] + "\r\n"));
}

// The history pane follows new lines while scrolled to the bottom and stays put while the user has
// scrolled up.
void StatisticsWindowTest::historyKeepsItsNewestLineInSight() {
    DesktopRig rig;
    QByteArray log;
    for (int i = 0; i < 2000; ++i)
        log += "old " + QByteArray::number(i) + "\r\n";
    rig.WriteFile("log.txt", log);
    rig.server.SetStatusBody(Roster({}, {"Ann"}));
    QVERIFY(rig.StartAndPoll());
    rig.form->OpenClick();
    Form2->PageControl1->setCurrentIndex(2);
    MemoView* history = Form2->Memo1;
    QVERIFY(kevrola::test::WaitUntil([] { return Form2->HistorySource->Idle(); }));
    QCOMPARE(history->BottomLine(), 2001); // the empty line, the log, the poll
    QCOMPARE(history->LineCount(), 2002);

    rig.server.SetStatusBody(Roster({}, {"Ann", "Bob"}));
    QVERIFY(rig.Poll());
    // Bob's poll adds one line, and the bottom follows from 2001 to 2002.
    QCOMPARE(history->BottomLine(), 2002);

    // Scrolled up to read, polls do not move it.
    history->verticalScrollBar()->setValue(300);
    rig.server.SetStatusBody(Roster({}, {"Cy"}));
    QVERIFY(rig.Poll());
    // Cy's poll removes Ann and Bob and adds Cy: three lines, taking the count from 2003 to 2006,
    // while the top stays at 300.
    QCOMPARE(history->TopLine(), 300);
    QCOMPARE(history->LineCount(), 2006);
    // Scrolling back to the bottom resumes following: Di's poll adds two lines, so the last line
    // becomes 2007.
    history->verticalScrollBar()->setValue(history->verticalScrollBar()->maximum());
    rig.server.SetStatusBody(Roster({}, {"Di"}));
    QVERIFY(rig.Poll());
    QCOMPARE(history->BottomLine(), 2007);
}

// Copying a selection over nearly 12000 history lines must give the exact text.
void StatisticsWindowTest::historyCopiesAcrossManyLines() {
    DesktopRig rig;
    QByteArray log;
    QStringList lines;
    for (int i = 0; i < 12000; ++i) {
        lines << QStringLiteral("03/14/2024[12:00:00] New user:P%1").arg(i);
        log += lines.last().toLatin1() + "\r\n";
    }
    rig.WriteFile("log.txt", log);
    rig.server.SetStatusBody(Roster({}, {}));
    QVERIFY(rig.StartAndPoll());
    QVERIFY(kevrola::test::WaitUntil([] { return Form2->HistorySource->Idle(); }));
    MemoView* history = Form2->Memo1;
    QSignalSpy copied(history, &MemoView::copied);
    history->Select({5, 3}, {11990, 10});
    history->Copy();
    // Copying finishes asynchronously, so the test waits up to ten seconds for the copied signal.
    QVERIFY(copied.wait(10000));
    // lines[4] through lines[11989] are 11986 lines, with the first cut from column 3 and the last
    // cut to 10 characters.
    QStringList expected = lines.mid(4, 11990 - 5 + 1);
    expected.first() = expected.first().mid(3);
    expected.last() = expected.last().left(10);
    QCOMPARE(QGuiApplication::clipboard()->text(), expected.join(QLatin1Char('\n')));
}

QTEST_MAIN(StatisticsWindowTest)
#include "StatisticsWindowTest.moc"
