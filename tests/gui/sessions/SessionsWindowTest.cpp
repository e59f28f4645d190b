/*
 * Tests the sessions window of a watched user. The window reads a sessions.csv record of
 * "time,event,name" lines, then builds from it a table of sessions, newest first, a chart of time
 * played per day, a total, the longest session and a note. showsTheRecord writes a record to a
 * temporary file, pins the clock, time zone, locale and day offset, waits for loaded and reads
 * each widget. The other case runs the whole window: it opens the sessions window from the Users
 * tab's context menu and follows the record as polls change who is online.
 */
#include "gui/sessions/SessionsWindow.h"

#include "core/ActivityRecord.h"
#include "core/SessionRecord.h"
#include "gui/DesktopRig.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

using kevrola::Form2;
using kevrola::MemoView;
using kevrola::OffsetDays;
using kevrola::SessionMark;
using kevrola::SessionsSources;
using kevrola::SessionsWindow;
using kevrola::test::DesktopRig;
using kevrola::test::Roster;

// A watched user's sessions window: what it makes of a record, and how it is
// reached from the Users tab and follows the polls.
class SessionsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheRecord_data();
    void showsTheRecord();
    void fromTheUsersTabAndFollowingThePolls();
};

namespace {

// 2026-12-17T12:00:00Z, a Thursday: "now" of the record's cases, in UTC.
constexpr std::int64_t Now = 1797508800;
constexpr std::int64_t Hour = 3600;
constexpr std::int64_t Day = 86400;

// One record line made by SessionLine; the name is anna unless given.
QByteArray Line(std::int64_t time, SessionMark mark, const char* name = "anna") {
    return QByteArray::fromStdString(kevrola::SessionLine(time, mark, name));
}

// The table as text: "end, duration" of each row, the latest first.
QString Rows(const SessionsWindow& window) {
    // Columns 1 and 2 of each row as "end|duration", with rows joined by ';', in the form of the
    // data rows.
    QStringList rows;
    const QAbstractItemModel* model = window.Table()->model();
    for (int r = 0; r < model->rowCount(); ++r)
        rows << model->index(r, 1).data().toString() + u'|' + model->index(r, 2).data().toString();
    return rows.join(u';');
}

// Opens the Users tab's context menu over `line` and picks the entry of that
// object name if there is one; returns its text, empty when there is none.
QString PickEntry(qsizetype line, const char* entryName) {
    MemoView& memo = *Form2->Memo2;
    QString text;
    // Connected for one menu only; the entry is looked up by object name, and the trigger and
    // close are queued on the menu.
    const QMetaObject::Connection picking = QObject::connect(
        &memo, &MemoView::contextMenuAboutToShow, &memo, [&](QMenu* menu, qsizetype) {
            QAction* entry = menu->findChild<QAction*>(QLatin1String(entryName));
            if (entry)
                text = entry->text();
            QTimer::singleShot(0, menu, [menu, entry] {
                if (entry)
                    entry->trigger();
                menu->close();
            });
        });
    QPoint at(MemoView::Margin + 2, 0);
    // The y of the line's first row, by the same sweep as the memo tests; when the line is not
    // found the click stays at the top of the viewport.
    for (int y = 0; y < memo.viewport()->height(); ++y)
        if (memo.LineAt(QPoint(10, y)) == line) {
            at.setY(y + memo.fontMetrics().height() / 2);
            break;
        }
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, memo.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(memo.viewport(), &event);
    // Dropped after the synchronous send, so later menus are left alone.
    QObject::disconnect(picking);
    return text;
}

} // namespace

void SessionsWindowTest::showsTheRecord_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("rows");
    // Hours played on each of the last three days, today last.
    QTest::addColumn<QList<double>>("lastDays");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("longest");
    QTest::addColumn<QString>("note");
    const QByteArray header = "time,event,name\n";
    // Midnight of the current day, 12 hours before the noon of Now; the rows are written relative
    // to it.
    const std::int64_t today = Now - 12 * Hour;
    // Sessions of 1 h two days ago, 3 h from 23:00 yesterday to 02:00 today, and 30 min this
    // morning whose end is not known. Per day that is 1, 1 and 2 + 0.5 = 2.5 hours, 4 h 30 min in
    // all. The record starts at the first line.
    QTest::newRow("sessions over three days, one across midnight")
        << header + Line(today - 2 * Day + 20 * Hour, SessionMark::Joined) +
               Line(today - 2 * Day + 21 * Hour, SessionMark::Left) +
               Line(today - Day + 23 * Hour, SessionMark::Joined) +
               Line(today + 2 * Hour, SessionMark::Left) +
               Line(today + 9 * Hour, SessionMark::Joined) +
               Line(today + 9 * Hour + 1800, SessionMark::Unknown)
        << "end not known, after 09:30:00|at least 30 min;17.12.2026 02:00:00|3 h 0 min;"
           "21:00:00|1 h 0 min"
        << QList<double>{1, 1, 2.5} << "Last 30 days: anna: 4 h 30 min in 3 sessions"
        << "Longest: 3 h 0 min"
        << "anna: recorded since 15.12.2026 20:00:00\n"
           "Only the users in watch.txt are recorded, from the time they are added to it.";
    // The "garbage" line and the cut-off timestamp are counted as 2 damaged lines. bob's earlier
    // line is skipped, so anna's record starts at her own first line, and her session gives 1 h
    // today.
    QTest::newRow("damaged lines, and a user whose record begins late")
        << header + "garbage\n" + Line(today + Hour, SessionMark::Joined, "bob") +
               Line(today + 2 * Hour, SessionMark::Joined) + "2026-12-17T03:0\n" +
               Line(today + 3 * Hour, SessionMark::Left)
        << "03:00:00|1 h 0 min" << QList<double>{0, 0, 1}
        << "Last 30 days: anna: 1 h 0 min in 1 session"
        << "Longest: 1 h 0 min"
        << "anna: recorded since 17.12.2026 02:00:00\n"
           "Only the users in watch.txt are recorded, from the time they are added to it.\n"
           "sessions.csv: damaged lines skipped: 2";
    // A record holding only bob shows no rows, a zero chart, an empty longest label and no start
    // time.
    QTest::newRow("no record of the user")
        << header + Line(today + Hour, SessionMark::Joined, "bob") << QString()
        << QList<double>{0, 0, 0} << "anna: no sessions recorded" << QString()
        << "Only the users in watch.txt are recorded, from the time they are added to it.";
}

void SessionsWindowTest::showsTheRecord() {
    QFETCH(QByteArray, record);
    QFETCH(QString, rows);
    QFETCH(QList<double>, lastDays);
    QFETCH(QString, total);
    QFETCH(QString, longest);
    QFETCH(QString, note);
    const QByteArray zone = qgetenv("TZ");
    // UTC and the German locale pin the times and the dd.MM.yyyy dates in the expected text; both
    // are set back at the end.
    qputenv("TZ", "UTC");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sessions.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(record);
    file.close();

    SessionsWindow window("anna", SessionsSources{path, nullptr, nullptr, {}});
    // The clock is fixed at Now, and each time gets a day offset of 0.
    window.SetNow([] { return Now; });
    window.SetDays(std::make_unique<OffsetDays>([](std::int64_t) { return 0; }));
    QSignalSpy loaded(&window, &SessionsWindow::loaded);
    QVERIFY(loaded.wait(5000));
    QCOMPARE(window.windowTitle(), QStringLiteral("Sessions of anna"));
    QCOMPARE(Rows(window), rows);
    const std::vector<std::int64_t>& played = window.Chart()->Played();
    QCOMPARE(played.size(), std::size_t(SessionsWindow::Days));
    QList<double> last;
    // The last three of the chart's Days entries, today last, in hours.
    for (std::size_t d = played.size() - 3; d < played.size(); ++d)
        last << double(played[d]) / Hour;
    QCOMPARE(last, lastDays);
    QCOMPARE(window.Total()->text(), total);
    QCOMPARE(window.Longest()->text(), longest);
    QCOMPARE(window.Note()->text(), note);
    QLocale::setDefault(QLocale::c());
    if (zone.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
}

void SessionsWindowTest::fromTheUsersTabAndFollowingThePolls() {
    DesktopRig rig;
    // Only Ann is watched, so only her line in the Users memo offers the sessions entry.
    rig.WriteFile("watch.txt", "Ann\n");
    rig.server.SetStatusBody(Roster({}, {"Ann", "Bob"}));
    QVERIFY(rig.StartAndPoll());
    rig.form->OpenClick();
    QTRY_COMPARE(Form2->Memo2->LineCount(), 2);
    // Only for a watched user: nobody keeps the others' sessions.
    QCOMPARE(PickEntry(1, "SessionsEntry"), QString());
    QCOMPARE(PickEntry(0, "SessionsEntry"), QStringLiteral("Sessions of Ann…"));
    auto* window = Form2->findChild<SessionsWindow*>();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QTRY_VERIFY(window->Loaded());
    // Ann is online at the first poll, so her one session has no end yet.
    QCOMPARE(window->Model()->rowCount(), 1);
    QCOMPARE(window->Model()->index(0, 1).data().toString(), QStringLiteral("online now"));
    // Asked again, the same window comes to the front.
    QCOMPARE(PickEntry(0, "SessionsEntry"), QStringLiteral("Sessions of Ann…"));
    QCOMPARE(Form2->findChildren<SessionsWindow*>().size(), 1);

    // Ann goes: the record says so, and the window reads it again.
    rig.server.SetStatusBody(Roster({}, {"Bob"}));
    QVERIFY(rig.Poll());
    // After a poll without Ann, the same row gets an end instead of a new row being added.
    QTRY_VERIFY(window->Model()->index(0, 1).data().toString() != QLatin1String("online now"));
    QCOMPARE(window->Model()->rowCount(), 1);

    // Esc closes it, for good.
    QPointer<SessionsWindow> gone(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!gone);
}

QTEST_MAIN(SessionsWindowTest)
#include "SessionsWindowTest.moc"
