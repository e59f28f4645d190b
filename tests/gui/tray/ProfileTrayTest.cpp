#include "gui/DesktopRig.h"
#include "monitor/AppFolder.h"
#include "net/ChannelName.h"
#include "net/InstanceChannel.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QStandardPaths>

using kevrola::Form2;
using kevrola::MessageRequest;
using kevrola::test::DesktopRig;
using kevrola::test::Roster;

namespace {

// The tray menu's items as a user reads them: "-" for a separator, a submenu's title.
QStringList MenuTexts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

QMenu* ServersOf(const DesktopRig& rig) {
    for (QAction* action : rig.form->PopupMenu1->actions())
        if (action->menu() && action->objectName() == QLatin1String("Servers"))
            return action->menu();
    return nullptr;
}

QAction* Entry(QMenu* servers, const char* name) {
    for (QAction* action : servers->actions())
        if (action->text() == QLatin1String(name))
            return action;
    return nullptr;
}

void Profile(DesktopRig& rig, const QString& name) {
    rig.configure = [name](kevrola::MonitorConfig& config) { config.profile = name; };
}

} // namespace

// A profile's tray agent as a user tells it from another profile's: the tooltip's second line,
// the window's caption, the messages' title, and the "Servers" menu that reaches the others.
// The profiles' folders are made in QStandardPaths' test location, emptied around each test.
class ProfileTrayTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void aProfileSaysWhoseItIs();
    void theDefaultProgramStaysTheDesigns();
    void serversMenu();
    void serversMenuOfTheDefaultProgram();
};

void ProfileTrayTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
}

void ProfileTrayTest::init() {
    QDir(kevrola::ProfilesFolder()).removeRecursively();
}

void ProfileTrayTest::cleanup() {
    QDir(kevrola::ProfilesFolder()).removeRecursively();
}

void ProfileTrayTest::aProfileSaysWhoseItIs() {
    DesktopRig rig;
    Profile(rig, QStringLiteral("eu"));
    rig.WriteFile("watch.txt", "Ann\n");
    rig.server.SetStatusBody(Roster({"Duel"}, {"Ann", "Bob"}));
    QVERIFY(rig.StartAndPoll());
    // The design's line first, whatever a tray shows of a tooltip that is too long for it.
    QCOMPARE(rig.form->TrayIcon->toolTip(), QStringLiteral("Users:2 Games:1\neu"));
    QVERIFY(Form2);
    QCOMPARE(Form2->windowTitle(), QStringLiteral("Statistics \u2014 eu"));
    // And so are the windows that the statistics window and the tray open.
    rig.form->ActivityClick();
    QCOMPARE(rig.form->Activity()->windowTitle(), QStringLiteral("Activity \u2014 eu"));
    QCOMPARE(Form2->OpenSessions("Ann")->windowTitle(),
             QStringLiteral("Sessions of Ann \u2014 eu"));
    // The window's own summary line is the design's.
    rig.form->OpenClick();
    QCOMPARE(Form2->Label1->text(), QStringLiteral("Users:2 Games:1"));
    rig.form->HideClick();
    QVERIFY(kevrola::test::WaitUntil([&] { return rig.notifications.size() == 1; }));
    QCOMPARE(rig.notifications.first().title, QStringLiteral("Kevrola eu"));
    QCOMPARE(rig.notifications.first().text, QStringLiteral("Ann is online"));

    rig.server.SetStatusBody(Roster({}, {"Bob"}));
    QVERIFY(rig.Poll());
    QCOMPARE(rig.form->TrayIcon->toolTip(), QStringLiteral("Users:1 Games:0\neu"));
    // A box too is captioned with the profile.
    rig.form->Warn(QStringLiteral("something"));
    QCOMPARE(rig.messages.last().caption, QStringLiteral("Kevrola eu"));
    QVERIFY(rig.exits.isEmpty());
}

void ProfileTrayTest::theDefaultProgramStaysTheDesigns() {
    QVERIFY(kevrola::MakeProfileFolder(QStringLiteral("eu")));
    DesktopRig rig;
    rig.server.SetStatusBody(Roster({"Duel"}, {"Ann"}));
    QVERIFY(rig.StartAndPoll());
    QCOMPARE(rig.form->TrayIcon->toolTip(), QStringLiteral("Users:1 Games:1"));
    QCOMPARE(Form2->windowTitle(), QStringLiteral("Statistics"));
    rig.form->Warn(QStringLiteral("something"));
    QCOMPARE(rig.messages.last().caption, QStringLiteral("Kevrola "));
}

void ProfileTrayTest::serversMenu() {
    // "us" is running, "asia" is not; "eu" is this one, whose folder the rig's stands in for.
    for (const char* name : {"asia", "us"})
        QVERIFY(kevrola::MakeProfileFolder(QLatin1String(name)));
    kevrola::net::InstanceServer us(kevrola::net::InstanceAnswer::Shown);
    int usShown = 0;
    connect(&us, &kevrola::net::InstanceServer::showRequested, this, [&] { ++usShown; });
    QVERIFY2(us.Listen(kevrola::net::InstanceChannelName(kevrola::ProfileFolder("us"))),
             qPrintable(us.LastError()));

    DesktopRig rig;
    Profile(rig, QStringLiteral("eu"));
    rig.server.SetStatusBody(Roster({}, {"Ann"}));
    QVERIFY(rig.StartAndPoll());
    // Before the separator: the design's items keep their order, and "Выход" stays last.
    QCOMPARE(
        MenuTexts(rig.form->PopupMenu1),
        (QStringList{"Открыть", "Скрыть", "Activity", "Mute for 1 hour", "Servers", "-", "Выход"}));
    QMenu* servers = ServersOf(rig);
    QVERIFY(servers);
    QCOMPARE(MenuTexts(servers), (QStringList{"asia", "eu", "us"}));
    QVERIFY(Entry(servers, "eu")->isChecked());
    QVERIFY(!Entry(servers, "us")->isChecked());

    // This profile's own entry opens its own window.
    QVERIFY(!Form2->isVisible());
    Entry(servers, "eu")->trigger();
    QVERIFY(Form2->isVisible());
    Form2->hide();

    // A running one opens its window, through its channel; nothing is started for it.
    Entry(servers, "us")->trigger();
    QTRY_COMPARE(usShown, 1);
    QVERIFY(!Form2->isVisible());
    QTest::qWait(50);
    QCOMPARE(rig.started.size(), 0);

    // A stopped one is started: the program itself, for that profile alone.
    Entry(servers, "asia")->trigger();
    QTRY_COMPARE(rig.started.size(), 1);
    QCOMPARE(rig.started.first(),
             (QStringList{QCoreApplication::applicationFilePath(), "--profile", "asia"}));

    // A profile made since is listed the next time the menu opens.
    QVERIFY(kevrola::MakeProfileFolder(QStringLiteral("home")));
    emit rig.form->PopupMenu1->aboutToShow();
    QCOMPARE(MenuTexts(servers), (QStringList{"asia", "eu", "home", "us"}));
    QCOMPARE(usShown, 1);
    QVERIFY(rig.exits.isEmpty());
    QCOMPARE(rig.messages.size(), 0);
}

void ProfileTrayTest::serversMenuOfTheDefaultProgram() {
    DesktopRig rig;
    rig.server.SetStatusBody(Roster({}, {"Ann"}));
    QVERIFY(rig.StartAndPoll());
    // With no profiles, the design's menu.
    QCOMPARE(MenuTexts(rig.form->PopupMenu1),
             (QStringList{"Открыть", "Скрыть", "Activity", "Mute for 1 hour", "-", "Выход"}));
    QVERIFY(kevrola::MakeProfileFolder(QStringLiteral("eu")));
    emit rig.form->PopupMenu1->aboutToShow();
    QCOMPARE(
        MenuTexts(rig.form->PopupMenu1),
        (QStringList{"Открыть", "Скрыть", "Activity", "Mute for 1 hour", "Servers", "-", "Выход"}));
    QMenu* servers = ServersOf(rig);
    QVERIFY(servers);
    QCOMPARE(MenuTexts(servers), QStringList{"eu"});
    QVERIFY(!Entry(servers, "eu")->isChecked());
    QDir(kevrola::ProfilesFolder()).removeRecursively();
    emit rig.form->PopupMenu1->aboutToShow();
    QVERIFY(!ServersOf(rig));
}

QTEST_MAIN(ProfileTrayTest)
#include "ProfileTrayTest.moc"
