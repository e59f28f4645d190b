/*
 * Tests the tray's notices: each test builds a DesktopRig, optionally sets its config through
 * rig.configure and writes a watch list, sets the test server's roster, then starts and polls. The
 * tests then inspect the notifications, the tray picture, the tooltips, and the recorded boxes
 * (messages) and exits. rig.configure must be set before Start or StartAndPoll, so KeepRunning is
 * always called right after the rig is made. Shows compares rendered pixels, so a picture counts
 * as shown only when it matches the image list's entry exactly.
 */
#include "gui/DesktopRig.h"
#include "gui/Pictures.h"
#include "monitor/NotifyCommand.h"

#include <QIcon>
#include <QImage>

using kevrola::Form2;
using kevrola::MessageRequest;
using kevrola::Monitor;
using kevrola::MonitorConfig;
using kevrola::NotifyMode;
using kevrola::TForm1;
using kevrola::test::DesktopRig;
using kevrola::test::Roster;
using namespace std::chrono_literals;

namespace {

// Whether the tray shows that picture of the form's image list, pixel for pixel.
bool Shows(const TForm1& form, int picture) {
    // An absent or hidden icon never counts as showing any picture.
    if (!form.TrayIcon || !form.TrayIcon->isVisible())
        return false;
    // Both sides are rendered at 32 px into one pixel format, so QImage equality compares pixels
    // rather than icon objects or cache keys.
    auto image = [](const QIcon& icon) {
        return icon.pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    return image(form.TrayIcon->icon()) == image(QIcon(form.ImageList1.value(picture)));
}

void KeepRunning(DesktopRig& rig) {
    // keepRunning keeps the program alive when the server is unreachable, and the 30 ms retry
    // makes the reconnection show up well within the tests' timeouts.
    rig.configure = [](MonitorConfig& config) {
        config.keepRunning = true;
        config.offlineRetry = 30ms;
    };
}

QStringList Texts(const DesktopRig& rig) {
    QStringList texts;
    for (const DesktopRig::Notification& m : rig.notifications)
        texts << m.text;
    return texts;
}

} // namespace

// What the tray tells beyond its picture and tooltip: the summary of a poll as
// a tray message, and the offline state with --keep-running.
class NoticesTest : public QObject {
    Q_OBJECT

private slots:
    void aMessageSumsUpEachPoll();
    void greyWhileTheServerIsAwayThenBack();
    void goneAtStartupAddsTheGreyIcon();
    void failuresOfTheCommandAndTheWatchListWarnOnce();
};

// The watch list has seven names, but only anna is both watched and in the first roster, so the
// first notice names her alone.
void NoticesTest::aMessageSumsUpEachPoll() {
    DesktopRig rig;
    rig.WriteFile("watch.txt", "anna\nbob\ncid\ndan\neve\nfay\ngus\n");
    rig.server.SetStatusBody(Roster({"Duel"}, {"anna", "zed"}));
    QVERIFY(rig.StartAndPoll());
    QTRY_COMPARE_WITH_TIMEOUT(rig.notifications.size(), 1, 5000);
    QCOMPARE(rig.notifications[0].title, QStringLiteral("Kevrola "));
    QCOMPARE(rig.notifications[0].text, QStringLiteral("anna is online"));
    QVERIFY(rig.notifications[0].iconShown);

    // yan is new but not watched, so this poll adds no notification; the next one is still number
    // 1.
    rig.server.SetStatusBody(Roster({"Duel", "Cup"}, {"anna", "zed", "yan"})); // nobody watched
    QVERIFY(rig.Poll());
    rig.server.SetStatusBody(Roster({}, {"bob", "cid", "dan", "eve", "fay", "gus"}));
    QVERIFY(rig.Poll());
    QTRY_COMPARE_WITH_TIMEOUT(rig.notifications.size(), 2, 5000);
    // Six watched users arrive and anna leaves: the first two arrivals are named, the other four
    // are counted ("4 more"), and anna's departure is reported only as "1 more went offline".
    QCOMPARE(rig.notifications[1].text,
             QStringLiteral("bob, cid and 4 more came online; 1 more went offline"));
    // The tooltip and the summary line keep to the counts.
    QCOMPARE(rig.form->TrayIcon->toolTip(), QStringLiteral("Users:6 Games:0"));
    // The counts cover the whole roster, not only watched users: six users and no games.
    QCOMPARE(Form2->Label1->text(), QStringLiteral("Users:6 Games:0"));
    QVERIFY(rig.messages.isEmpty());
}

void NoticesTest::greyWhileTheServerIsAwayThenBack() {
    DesktopRig rig;
    KeepRunning(rig);
    rig.WriteFile("watch.txt", "anna\n");
    rig.server.SetStatusBody(Roster({}, {"bob"}));
    QVERIFY(rig.StartAndPoll());
    QVERIFY(Shows(*rig.form, kevrola::NormalPicture));

    rig.server.Close();
    // The spy must exist before the forced tick, or the signal emitted during that tick would be
    // missed.
    QSignalSpy unreachable(rig.form->Monitor1, &Monitor::serverUnreachable);
    rig.form->Monitor1->Timer1Timer();
    QVERIFY(unreachable.wait(5000));
    QVERIFY(Shows(*rig.form, kevrola::OfflinePicture));
    const QString tip = rig.form->TrayIcon->toolTip();
    QVERIFY2(tip.startsWith(QLatin1String("Server not reachable since ")), qPrintable(tip));
    // The offline tooltip text is also the only notification so far.
    QTRY_COMPARE_WITH_TIMEOUT(Texts(rig), QStringList{tip}, 5000);
    // Opening the window, which gives the icon its normal picture, keeps it grey.
    rig.form->Open->trigger();
    QVERIFY(Form2->isVisible());
    QVERIFY(Shows(*rig.form, kevrola::OfflinePicture));
    QCOMPARE(rig.form->TrayIcon->toolTip(), tip);
    QCOMPARE(Form2->Label1->text(), tip);
    rig.form->Hide->trigger();

    rig.server.SetStatusBody(Roster({}, {"bob", "anna"}));
    // The same port is reused so the monitor's status URL reaches the server again on its next
    // retry.
    QVERIFY(rig.server.Listen(rig.server.Port()));
    QSignalSpy periodic(rig.form->Monitor1, &Monitor::periodicPollCompleted);
    QVERIFY(periodic.wait(5000));
    // The poll that follows logs as usual; with news while the window is
    // closed the picture is the news picture, as after any poll.
    QVERIFY(Shows(*rig.form, kevrola::NewsPicture));
    QCOMPARE(rig.form->TrayIcon->toolTip(), QStringLiteral("Users:2 Games:0"));
    QCOMPARE(Form2->Label1->text(), QStringLiteral("Users:2 Games:0"));
    QVERIFY(rig.ReadFile("log.txt").endsWith("D[T] New user:anna\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.notifications.size(), 2, 5000);
    // One notice reports both the reconnection and the news it brought.
    QCOMPARE(rig.notifications[1].text, QStringLiteral("Server reachable again; anna came online"));

    // Away and back with no news: the normal picture.
    rig.server.Close();
    // A second outage adds notice 2 (offline); the reconnection adds notice 3, which has no user
    // news.
    rig.form->Monitor1->Timer1Timer();
    QVERIFY(unreachable.wait(5000));
    // Opening and hiding the window must not replace the grey picture while the server is still
    // away.
    rig.form->Open->trigger();
    rig.form->Hide->trigger();
    QVERIFY(Shows(*rig.form, kevrola::OfflinePicture));
    QVERIFY(rig.server.Listen(rig.server.Port()));
    QVERIFY(periodic.wait(5000));
    QVERIFY(Shows(*rig.form, kevrola::NormalPicture));
    QTRY_COMPARE_WITH_TIMEOUT(rig.notifications.size(), 4, 5000);
    QCOMPARE(rig.notifications[3].text, QStringLiteral("Server reachable again"));
    QVERIFY(rig.exits.isEmpty());
    QVERIFY(rig.messages.isEmpty());
}

void NoticesTest::goneAtStartupAddsTheGreyIcon() {
    DesktopRig rig;
    KeepRunning(rig);
    rig.WriteFile("watch.txt", "anna\n");
    // With the server closed before start, keepRunning turns the start-up failure into the grey
    // icon instead of a box and an exit.
    rig.server.Close();
    rig.Start();
    QTRY_VERIFY_WITH_TIMEOUT(Shows(*rig.form, kevrola::OfflinePicture), 5000);
    QVERIFY(rig.form->TrayIcon->toolTip().startsWith(QLatin1String("Server not reachable since ")));
    QVERIFY(Form2);
    rig.form->Open->trigger();
    QCOMPARE(Form2->Label1->text(), rig.form->TrayIcon->toolTip());
    // Why, in the check's words, where the summary keeps the window's size.
    QVERIFY2(!Form2->Label1->toolTip().isEmpty(), qPrintable(Form2->Label1->text()));
    QVERIFY(Shows(*rig.form, kevrola::OfflinePicture));
    QTRY_COMPARE_WITH_TIMEOUT(rig.notifications.size(), 1, 5000);
    QVERIFY(rig.notifications[0].iconShown);

    rig.server.SetStatusBody(Roster({}, {"anna", "bob"}));
    // The first successful poll after an offline start counts as the initial poll, not a periodic
    // one.
    QSignalSpy initial(rig.form->Monitor1, &Monitor::initialPollCompleted);
    QVERIFY(rig.server.Listen(rig.server.Port()));
    QVERIFY(initial.wait(5000));
    QVERIFY(Shows(*rig.form, kevrola::NormalPicture));
    QCOMPARE(rig.form->TrayIcon->toolTip(), QStringLiteral("Users:2 Games:0"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.notifications.size(), 2, 5000);
    // Because this is the first poll, anna "is online" rather than "came online".
    QCOMPARE(rig.notifications[1].text, QStringLiteral("Server reachable again; anna is online"));
    QCOMPARE(Form2->Label1->toolTip(), QString());
    // No "Сервер не найден.", no exit.
    QVERIFY(rig.messages.isEmpty());
    QVERIFY(rig.exits.isEmpty());
}

void NoticesTest::failuresOfTheCommandAndTheWatchListWarnOnce() {
    DesktopRig rig;
    // A program path inside the rig's folder that does not exist, so every run of the notify
    // command fails.
    const QString missing = rig.File("no-such-program");
    rig.configure = [missing](MonitorConfig& config) {
        // Mode All runs the command for every change, whether or not the user is watched.
        config.notify.mode = NotifyMode::All;
        config.notify.command = missing;
    };
    // A folder named watch.txt makes the watch list unreadable.
    QVERIFY(QDir(rig.dir.path()).mkdir(QStringLiteral("watch.txt")));
    rig.server.SetStatusBody(Roster({}, {"anna"}));
    QVERIFY(rig.StartAndPoll());
    auto* command = rig.form->Backend1->Messages()->findChild<kevrola::NotifyCommand*>();
    QVERIFY(command);
    // The spy is attached after the start-up poll, so it counts only the three polls below, one
    // run each.
    QSignalSpy runs(command, &kevrola::NotifyCommand::finished);
    for (const QByteArray user : {"bob", "cid", "dan"}) {
        rig.server.SetStatusBody(Roster({}, {user}));
        QVERIFY(rig.Poll());
    }
    QTRY_COMPARE_WITH_TIMEOUT(runs.size(), 3, 5000);
    QCOMPARE(rig.notifications.size(), 3);
    // Three failed runs and an unreadable list give just two warnings, one for each kind of
    // failure.
    QCOMPARE(rig.messages.size(), 2);
    QStringList texts;
    for (const MessageRequest& m : rig.messages) {
        QCOMPARE(m.icon, QMessageBox::Warning);
        QCOMPARE(m.caption, QStringLiteral("Kevrola "));
        QVERIFY(!m.modal);
        texts << m.text;
    }
    QVERIFY2(texts.filter(QStringLiteral("watch.txt")).size() == 1, qPrintable(texts.join('|')));
    QVERIFY2(texts.filter(missing).size() == 1, qPrintable(texts.join('|')));
    // Nothing else changed: the polls went on and were told of.
    QCOMPARE(rig.notifications.last().text, QStringLiteral("dan came online; cid went offline"));
    QVERIFY(rig.exits.isEmpty());
}

QTEST_MAIN(NoticesTest)
#include "NoticesTest.moc"
