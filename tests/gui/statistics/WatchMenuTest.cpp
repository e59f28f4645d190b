#include "gui/statistics/WatchMenu.h"

#include "gui/DesktopRig.h"
#include "gui/memo/FindBar.h"

#include <QContextMenuEvent>
#include <QMenu>

using kevrola::Form2;
using kevrola::MemoView;
using kevrola::MessageRequest;
using kevrola::test::DesktopRig;
using kevrola::test::Roster;

namespace {

// A point on `line`, or below the last line for -1.
QPoint PointOf(MemoView& memo, qsizetype line) {
    for (int y = 0; line >= 0 && y < memo.viewport()->height(); ++y)
        if (memo.LineAt(QPoint(10, y)) == line)
            return QPoint(MemoView::Margin + 2, y + memo.fontMetrics().height() / 2);
    return QPoint(MemoView::Margin + 2, memo.viewport()->height() - 2);
}

// Opens the Users tab's context menu over `line` and picks its watch entry, if
// it has one; returns that entry's text, empty when there was none.
QString PickWatchEntry(qsizetype line) {
    MemoView& memo = *Form2->Memo2;
    QString entry;
    const QMetaObject::Connection picking = QObject::connect(
        &memo, &MemoView::contextMenuAboutToShow, &memo, [&](QMenu* menu, qsizetype) {
            QAction* watch = menu->findChild<QAction*>(QStringLiteral("WatchEntry"));
            if (watch)
                entry = watch->text();
            // Once the menu is up, as a user would.
            QTimer::singleShot(0, menu, [menu, watch] {
                if (watch)
                    watch->trigger();
                menu->close();
            });
        });
    const QPoint at = PointOf(memo, line);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, memo.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(memo.viewport(), &event);
    QObject::disconnect(picking);
    return entry;
}

bool Bold(qsizetype line) {
    return Form2->Memo2->Source()->IsBold(line);
}

// How much ink the Users tab shows on `line`, as drawn now.
int Ink(qsizetype line) {
    MemoView& memo = *Form2->Memo2;
    const int row = memo.fontMetrics().lineSpacing();
    const QImage image =
        memo.viewport()
            ->grab(QRect(0, PointOf(memo, line).y() - row / 2, memo.viewport()->width(), row))
            .toImage();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

} // namespace

// The watch list from the Users tab: its context menu and the bold names.
class WatchMenuTest : public QObject {
    Q_OBJECT

private slots:
    void menuTogglesTheNameInWatchTxt();
    void aFileEditedByHandCountsFromTheNextPoll();
    void underTheFindBarTheNameShownIsTheOneWatched();
    void aLongListStaysWhereItIs();
    void aWatchListThatCannotBeWrittenWarns();
};

void WatchMenuTest::menuTogglesTheNameInWatchTxt() {
    DesktopRig rig;
    // Another encoding's name: watched as its bytes, whatever the window shows.
    rig.server.SetStatusBody(Roster({}, {"anna", "J\xF6rg", "bob"}));
    QVERIFY(rig.StartAndPoll());
    rig.form->OpenClick();
    QTRY_COMPARE(Form2->Memo2->LineCount(), 3);
    QVERIFY(!Bold(0) && !Bold(1) && !Bold(2));
    const int plain = Ink(1);

    QCOMPARE(PickWatchEntry(1), QStringLiteral("Watch"));
    QCOMPARE(rig.ReadFile("watch.txt"), QByteArray("J\xF6rg\n"));
    QVERIFY(Bold(1));
    // Drawn bold at once, not only at the next refresh.
    QVERIFY2(Ink(1) > plain, qPrintable(QStringLiteral("%1 vs %2").arg(Ink(1)).arg(plain)));
    QCOMPARE(PickWatchEntry(0), QStringLiteral("Watch"));
    QCOMPARE(rig.ReadFile("watch.txt"), QByteArray("J\xF6rg\nanna\n"));
    QVERIFY(Bold(0) && Bold(1) && !Bold(2));

    QCOMPARE(PickWatchEntry(1), QStringLiteral("Stop watching"));
    QCOMPARE(rig.ReadFile("watch.txt"), QByteArray("anna\n"));
    QVERIFY(Bold(0) && !Bold(1));
    // Below the last name there is nothing to watch.
    QCOMPARE(PickWatchEntry(-1), QString());

    // The next poll tells of the watched name; the tooltip keeps its counts.
    rig.server.SetStatusBody(Roster({}, {"J\xF6rg", "bob"}));
    QVERIFY(rig.Poll());
    QTRY_COMPARE_WITH_TIMEOUT(rig.notifications.size(), 1, 5000);
    QCOMPARE(rig.notifications[0].text, QStringLiteral("anna left after at least 0 min"));
    QCOMPARE(rig.form->TrayIcon->toolTip(), QStringLiteral("Users:2 Games:0"));
    QVERIFY(rig.messages.isEmpty());
}

void WatchMenuTest::aFileEditedByHandCountsFromTheNextPoll() {
    DesktopRig rig;
    rig.server.SetStatusBody(Roster({}, {"anna", "bob", "cid"}));
    QVERIFY(rig.StartAndPoll());
    rig.form->OpenClick();
    QTRY_COMPARE(Form2->Memo2->LineCount(), 3);
    rig.WriteFile("watch.txt", "\xEF\xBB\xBF"
                               "bob\r\nzed\r\n");
    QVERIFY(!Bold(1));
    QVERIFY(rig.Poll());
    QTRY_VERIFY(Bold(1));
    QVERIFY(!Bold(0) && !Bold(2));
    // A change from the menu keeps the lines as they were edited.
    QCOMPARE(PickWatchEntry(2), QStringLiteral("Watch"));
    QCOMPARE(rig.ReadFile("watch.txt"), QByteArray("\xEF\xBB\xBF"
                                                   "bob\r\nzed\r\ncid\r\n"));
    QCOMPARE(PickWatchEntry(1), QStringLiteral("Stop watching"));
    QCOMPARE(rig.ReadFile("watch.txt"), QByteArray("\xEF\xBB\xBF"
                                                   "zed\r\ncid\r\n"));
}

void WatchMenuTest::underTheFindBarTheNameShownIsTheOneWatched() {
    DesktopRig rig;
    rig.server.SetStatusBody(Roster({}, {"anna", "bob", "annie", "cid"}));
    QVERIFY(rig.StartAndPoll());
    rig.form->OpenClick();
    QTRY_COMPARE(Form2->Memo2->LineCount(), 4);
    kevrola::FindBar* bar = Form2->Finder(Form2->Memo2);
    bar->Open();
    QTest::keyClicks(bar->Edit(), QStringLiteral("ann"));
    QTRY_COMPARE(Form2->Memo2->PlainText(), QStringLiteral("anna\nannie"));
    QCOMPARE(PickWatchEntry(1), QStringLiteral("Watch"));
    QCOMPARE(rig.ReadFile("watch.txt"), QByteArray("annie\n"));
    QVERIFY(Bold(1) && !Bold(0));
    QCOMPARE(Form2->Memo2->PlainText(), QStringLiteral("anna\nannie"));
}

void WatchMenuTest::aLongListStaysWhereItIs() {
    DesktopRig rig;
    QList<QByteArray> users;
    for (int i = 0; i < 300; ++i)
        users << "player " + QByteArray::number(i);
    rig.server.SetStatusBody(Roster({}, users));
    QVERIFY(rig.StartAndPoll());
    rig.form->OpenClick();
    QTRY_COMPARE(Form2->Memo2->LineCount(), 300);
    MemoView& memo = *Form2->Memo2;
    memo.ScrollToLine(200);
    memo.Select({201, 0}, {201, 3});
    QCOMPARE(PickWatchEntry(202), QStringLiteral("Watch"));
    QCOMPARE(rig.ReadFile("watch.txt"), QByteArray("player 202\n"));
    // The name turns bold where it is: no jump to the top, the selection kept.
    QVERIFY(Bold(202));
    QCOMPARE(memo.TopLine(), 200);
    QVERIFY(memo.HasSelection());
    QCOMPARE(memo.SelectedText(), QStringLiteral("pla"));
}

void WatchMenuTest::aWatchListThatCannotBeWrittenWarns() {
    DesktopRig rig;
    rig.server.SetStatusBody(Roster({}, {"anna"}));
    QVERIFY(rig.StartAndPoll());
    rig.form->OpenClick();
    QTRY_COMPARE(Form2->Memo2->LineCount(), 1);
    QVERIFY(QDir(rig.dir.path()).mkdir(QStringLiteral("watch.txt")));
    QCOMPARE(PickWatchEntry(0), QStringLiteral("Watch"));
    QCOMPARE(rig.messages.size(), 1);
    const MessageRequest& warning = rig.messages[0];
    QCOMPARE(warning.icon, QMessageBox::Warning);
    QVERIFY(!warning.modal);
    QVERIFY2(warning.text.contains(QLatin1String("watch.txt")), qPrintable(warning.text));
    QVERIFY(!Bold(0));
}

QTEST_MAIN(WatchMenuTest)
#include "WatchMenuTest.moc"
