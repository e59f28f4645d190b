#include "gui/Desktop.h"
#include "gui/DesktopRig.h"
#include "gui/Pictures.h"
#include "gui/tray/NoTrayText.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <csignal>

using kevrola::Form1;
using kevrola::Form2;
using kevrola::MessageRequest;
using kevrola::Monitor;
using kevrola::TForm1;
using kevrola::test::DesktopRig;
using kevrola::test::Roster;
using kevrola::test::Step;
using kevrola::test::TestHttpServer;

namespace {

enum class Look { Absent, Hidden, Black, Red, Other };

// What the tray shows, judged by the pixels of its current picture.
Look TrayLook(const TForm1& form) {
    if (!form.TrayIcon)
        return Look::Absent;
    if (!form.TrayIcon->isVisible())
        return Look::Hidden;
    const QImage image =
        form.TrayIcon->icon().pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32);
    bool black = false;
    bool red = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) == 0)
                continue;
            if ((p & RGB_MASK) == 0)
                black = true;
            else if ((p & RGB_MASK) == 0xff0000)
                red = true;
            else
                return Look::Other;
        }
    if (black == red)
        return Look::Other;
    return black ? Look::Black : Look::Red;
}

const char* Name(Look look) {
    switch (look) {
    case Look::Absent:
        return "absent";
    case Look::Hidden:
        return "hidden";
    case Look::Black:
        return "black";
    case Look::Red:
        return "red";
    default:
        return "other";
    }
}

} // namespace

Q_DECLARE_METATYPE(Look)

namespace QTest {
template <> inline char* toString(const Look& look) {
    return qstrdup(Name(look));
}
} // namespace QTest

class TrayTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pictures();
    void iconFollowsPollsAndClicks();
    void menu();
    void contextRequestOpensTheMenuOnce();
    void muteFromTheMenu();
    void whenTheTrayComes_data();
    void whenTheTrayComes();
    void exits_data();
    void exits();
    void runDesktopEndsWithItsExitCode_data();
    void runDesktopEndsWithItsExitCode();
    void failedPollShowsErrorWhilePollsWait();
    void unwritableLogWarnsOnceWithoutStoppingPolls();
};

void TrayTest::initTestCase() {
    // Offscreen there is no tray to show the icon in; QSystemTrayIcon still
    // keeps its picture, tooltip and visibility, which is what is checked here.
    qInfo("system tray available: %s", QSystemTrayIcon::isSystemTrayAvailable() ? "yes" : "no");
}

static QImage Argb(const QIcon& icon, int size) {
    return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Whether `doubled` is `design` at twice the size: every pixel whose eight
// neighbours look like it must be a 2 x 2 block of its own colour there; only
// along the edges may the larger picture draw its curves more finely.
static bool SameDesignDoubled(const QImage& design, const QImage& doubled, QString* where) {
    if (doubled.size() != design.size() * 2) {
        *where = QStringLiteral("size %1x%2").arg(doubled.width()).arg(doubled.height());
        return false;
    }
    const auto colour = [](const QImage& image, int x, int y) {
        const QRgb p =
            image.pixel(qBound(0, x, image.width() - 1), qBound(0, y, image.height() - 1));
        return qAlpha(p) == 0 ? QRgb(0) : p;
    };
    for (int y = 0; y < design.height(); ++y)
        for (int x = 0; x < design.width(); ++x) {
            const QRgb p = colour(design, x, y);
            bool inside = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    inside = inside && colour(design, x + dx, y + dy) == p;
            if (!inside)
                continue;
            for (int by = 0; by < 2; ++by)
                for (int bx = 0; bx < 2; ++bx)
                    if (colour(doubled, 2 * x + bx, 2 * y + by) != p) {
                        *where = QStringLiteral("pixel %1,%2").arg(x).arg(y);
                        return false;
                    }
        }
    return true;
}

void TrayTest::pictures() {
    const QList<QIcon> pictures = kevrola::TrayPictures();
    QCOMPARE(pictures.size(), 3);
    for (const int size : {32, 64}) {
        const QImage normal = Argb(pictures[0], size);
        const QImage news = Argb(pictures[1], size);
        const QImage offline = Argb(pictures[2], size);
        QCOMPARE(normal.size(), QSize(size, size));
        QCOMPARE(news.size(), QSize(size, size));
        QCOMPARE(offline.size(), QSize(size, size));
        int opaque = 0;
        int clear = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QRgb n = normal.pixel(x, y);
                const QRgb r = news.pixel(x, y);
                const QRgb g = offline.pixel(x, y);
                QCOMPARE(qAlpha(r), qAlpha(n));
                QCOMPARE(qAlpha(g), qAlpha(n));
                if (qAlpha(n) == 0) {
                    ++clear;
                    continue;
                }
                ++opaque;
                // Sharp at either size: no edge blurred into half-transparent pixels.
                QCOMPARE(qAlpha(n), 255);
                QCOMPARE(n & RGB_MASK, 0x000000u);
                QCOMPARE(r & RGB_MASK, 0xff0000u);
                QCOMPARE(g & RGB_MASK, 0x808080u);
            }
        // A glyph on a transparent background, not a filled square or nothing.
        QVERIFY(opaque > size * size / 20);
        QVERIFY(clear > size * size / 5);
        QCOMPARE(qAlpha(normal.pixel(0, 0)), 0);
    }

    // Each 2x picture is its design's, so a scaled panel shows the same glyph.
    QString where;
    for (const QIcon& icon : {pictures[0], pictures[1], pictures[2], kevrola::ApplicationIcon()}) {
        QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(32, 32), QSize(64, 64)}));
        QVERIFY2(SameDesignDoubled(Argb(icon, 32), Argb(icon, 64), &where), qPrintable(where));
    }
    // Not any picture passes: the tray's glyph is no doubled application picture.
    QVERIFY(
        !SameDesignDoubled(Argb(pictures[0], 32), Argb(kevrola::ApplicationIcon(), 64), &where));
}

void TrayTest::iconFollowsPollsAndClicks() {
    DesktopRig rig(600000, 300);
    rig.server.SetStatusBody(Roster({"Arena"}, {"Ann", "Bob"}));
    rig.Start();
    QSignalSpy started(rig.form->Monitor1, &Monitor::startupFinished);
    QVERIFY(started.wait(5000));
    QCOMPARE(TrayLook(*rig.form), Look::Absent); // the window exists, the icon not yet
    QSignalSpy initial(rig.form->Monitor1, &Monitor::initialPollCompleted);
    QVERIFY(initial.wait(5000));
    QCOMPARE(TrayLook(*rig.form), Look::Black);
    QCOMPARE(rig.form->TrayIcon->toolTip(), QStringLiteral("Users:2 Games:1"));

    struct Turn {
        const char* what;
        QByteArray roster;                       // polled when not empty
        QSystemTrayIcon::ActivationReason click; // Unknown: none
        bool hide;
        Look look;
        const char* tip;
        bool open;
    };
    using R = QSystemTrayIcon::ActivationReason;
    const QList<Turn> turns{
        {"change while hidden", Roster({"Arena"}, {"Ann"}), R::Unknown, false, Look::Red,
         "Users:1 Games:1", false},
        {"no change keeps the news", Roster({"Arena"}, {"Ann"}), R::Unknown, false, Look::Red,
         "Users:1 Games:1", false},
        {"a double click alone does nothing",
         {},
         R::DoubleClick,
         false,
         Look::Red,
         "Users:1 Games:1",
         false},
        {"nor does the middle button",
         {},
         R::MiddleClick,
         false,
         Look::Red,
         "Users:1 Games:1",
         false},
        {"left click opens", {}, R::Trigger, false, Look::Black, "Users:1 Games:1", true},
        {"change while open", Roster({}, {"Ann", "Cy", "Di"}), R::Unknown, false, Look::Black,
         "Users:3 Games:0", true},
        {"hiding keeps the picture", {}, R::Unknown, true, Look::Black, "Users:3 Games:0", false},
        {"no change while hidden", Roster({}, {"Ann", "Cy", "Di"}), R::Unknown, false, Look::Black,
         "Users:3 Games:0", false},
        {"change while hidden again", Roster({"Dune"}, {}), R::Unknown, false, Look::Red,
         "Users:0 Games:1", false},
        {"opening again", {}, R::Trigger, false, Look::Black, "Users:0 Games:1", true},
    };
    for (const Turn& turn : turns) {
        if (!turn.roster.isEmpty()) {
            rig.server.SetStatusBody(turn.roster);
            QVERIFY2(rig.Poll(), turn.what);
        }
        if (turn.click != R::Unknown)
            emit rig.form->TrayIcon->activated(turn.click);
        if (turn.hide)
            rig.form->Hide->trigger();
        QVERIFY2(TrayLook(*rig.form) == turn.look,
                 qPrintable(QStringLiteral("%1: %2").arg(turn.what, Name(TrayLook(*rig.form)))));
        QVERIFY2(rig.form->TrayIcon->toolTip() == QLatin1String(turn.tip), turn.what);
        QVERIFY2(Form2->isVisible() == turn.open, turn.what);
    }
    QVERIFY(rig.exits.isEmpty());
    QVERIFY(rig.messages.isEmpty());
}

void TrayTest::menu() {
    DesktopRig rig;
    rig.server.SetStatusBody(Roster({}, {"Ann"}));
    QVERIFY(rig.StartAndPoll());
    QCOMPARE(rig.form->TrayIcon->contextMenu(), rig.form->PopupMenu1);
    const QList<QAction*> items = rig.form->PopupMenu1->actions();
    // The design's items in their order, "Выход" last after its separator;
    // the program's own between "Скрыть" and the separator.
    QCOMPARE(items.size(), 6);
    QCOMPARE(items[0]->text(), QStringLiteral("Открыть"));
    QCOMPARE(items[1]->text(), QStringLiteral("Скрыть"));
    QCOMPARE(items[2]->text(), QStringLiteral("Activity"));
    QCOMPARE(items[3]->text(), QStringLiteral("Mute for 1 hour"));
    QVERIFY(items[4]->isSeparator());
    QCOMPARE(items[5]->text(), QStringLiteral("Выход"));

    items[0]->trigger();
    QVERIFY(Form2->isVisible());
    items[1]->trigger();
    QVERIFY(!Form2->isVisible());
    items[1]->trigger(); // hiding a hidden window changes nothing
    QVERIFY(!Form2->isVisible());
    // "Activity" opens its window, and a second time raises the same one;
    // the statistics window stays as it was.
    items[2]->trigger();
    kevrola::ActivityWindow* activity = rig.form->Activity();
    QVERIFY(activity && activity->isVisible());
    items[2]->trigger();
    QCOMPARE(rig.form->Activity(), activity);
    QVERIFY(!Form2->isVisible());
    QVERIFY(rig.exits.isEmpty());
}

void TrayTest::muteFromTheMenu() {
    DesktopRig rig;
    rig.WriteFile("watch.txt", "Ann\nBob\n");
    rig.server.SetStatusBody(Roster({}, {"Ann"}));
    QVERIFY(rig.StartAndPoll());
    QVERIFY(kevrola::test::WaitUntil([&] { return rig.notifications.size() == 1; }));
    kevrola::MessageGate* gate = rig.form->Backend1->Messages()->Gate();
    QDateTime now(QDate(2026, 12, 17), QTime(14, 42, 10));
    gate->SetTimeSource([&] { return now; });
    auto* mute = rig.form->PopupMenu1->findChild<QAction*>(QStringLiteral("Mute"));
    QVERIFY(mute);

    const QLocale locale;
    QLocale::setDefault(QLocale::c());
    mute->trigger();
    QCOMPARE(mute->text(), QStringLiteral("Unmute (until 15:42)"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    emit rig.form->PopupMenu1->aboutToShow();
    QCOMPARE(mute->text(), QStringLiteral("Unmute (until 3:42 PM)"));
    QLocale::setDefault(locale);
    // Muted, the icon and the tooltip still tell of the news.
    rig.server.SetStatusBody(Roster({"Duel"}, {"Ann", "Bob"}));
    QVERIFY(rig.Poll());
    QCOMPARE(TrayLook(*rig.form), Look::Red);
    QCOMPARE(rig.form->TrayIcon->toolTip(), QStringLiteral("Users:2 Games:1"));
    QTest::qWait(50);
    QCOMPARE(rig.notifications.size(), 1);

    mute->trigger();
    QCOMPARE(mute->text(), QStringLiteral("Mute for 1 hour"));
    mute->trigger();
    // The hour runs out while the menu is closed; it reads the clock as it opens.
    now = now.addSecs(3600);
    emit rig.form->PopupMenu1->aboutToShow();
    QCOMPARE(mute->text(), QStringLiteral("Mute for 1 hour"));
    rig.server.SetStatusBody(Roster({"Duel"}, {"Ann"}));
    QVERIFY(rig.Poll());
    QVERIFY(kevrola::test::WaitUntil([&] { return rig.notifications.size() == 2; }));
    QCOMPARE(rig.notifications.last().text, QStringLiteral("Bob left after 0 min"));
    QVERIFY(rig.exits.isEmpty());
}

void TrayTest::contextRequestOpensTheMenuOnce() {
    DesktopRig rig;
    rig.server.SetStatusBody(Roster({}, {"Ann"}));
    QVERIFY(rig.StartAndPoll());
    QMenu* menu = rig.form->PopupMenu1;
    // A StatusNotifier host asking for the menu: nobody else opens it.
    QVERIFY(!menu->isVisible());
    emit rig.form->TrayIcon->activated(QSystemTrayIcon::Context);
    QVERIFY(menu->isVisible());
    menu->hide();
    // The X11 tray: its own right click has opened the menu where it was.
    const QPoint where(40, 40);
    menu->popup(where);
    const QPoint placed = menu->pos();
    emit rig.form->TrayIcon->activated(QSystemTrayIcon::Context);
    QVERIFY(menu->isVisible());
    QCOMPARE(menu->pos(), placed);
    menu->hide();
    QVERIFY(!Form2->isVisible());
    QVERIFY(rig.exits.isEmpty());
}

void TrayTest::whenTheTrayComes_data() {
    QTest::addColumn<QString>("when");
    QTest::addColumn<bool>("box");
    QTest::addColumn<Look>("look");
    QTest::addColumn<QList<int>>("closing");

    QTest::newRow("there at start") << "at start" << false << Look::Black << QList<int>{};
    QTest::newRow("within the grace period")
        << "within grace" << false << Look::Black << QList<int>{};
    QTest::newRow("after the box") << "after the box" << true << Look::Black << QList<int>{};
    QTest::newRow("never") << "never" << true << Look::Absent << QList<int>{1};
}

void TrayTest::whenTheTrayComes() {
    QFETCH(QString, when);
    QFETCH(bool, box);
    QFETCH(Look, look);
    QFETCH(QList<int>, closing);

    DesktopRig rig;
    rig.trayUp = when == QLatin1String("at start");
    if (box)
        rig.trayGraceMs = 50;
    rig.server.SetStatusBody(Roster({"Arena"}, {"Ann"}));
    QVERIFY(rig.StartAndPoll());
    if (!rig.trayUp)
        QCOMPARE(TrayLook(*rig.form), Look::Absent); // the icon waits for a tray
    if (box) {
        QTRY_COMPARE_WITH_TIMEOUT(rig.messages.size(), 1, 5000);
        const MessageRequest& said = rig.messages[0];
        QCOMPARE(said.caption, QStringLiteral("Kevrola "));
        QCOMPARE(said.icon, QMessageBox::Information);
        QVERIFY(said.modal);
        QVERIFY2(said.text.contains(QDir::toNativeSeparators(rig.dir.path())),
                 qPrintable(said.text));
        QVERIFY(said.text.contains(QLatin1String("Closing the window ends the program")));
        // ... and then the window is the program's face.
        QVERIFY(Form2->isVisible());
        QVERIFY(rig.form->WindowIsFace());
    }
    if (when == QLatin1String("never")) {
        // It goes on looking for a tray, and says nothing more.
        const int probes = rig.trayProbes;
        QVERIFY(kevrola::test::WaitUntil([&] { return rig.trayProbes > probes + 5; }));
    } else if (!rig.trayUp) {
        rig.trayUp = true;
        QTRY_VERIFY_WITH_TIMEOUT(TrayLook(*rig.form) == Look::Black, 5000);
    }
    QCOMPARE(TrayLook(*rig.form), look);
    if (look != Look::Absent)
        QCOMPARE(rig.form->TrayIcon->toolTip(), QStringLiteral("Users:1 Games:1"));
    QCOMPARE(rig.messages.size(), box ? 1 : 0);
    QCOMPARE(rig.form->WindowIsFace(), when == QLatin1String("never"));

    // With a tray the close box hides the window; without one it ends the program.
    rig.form->Open->trigger();
    QVERIFY(Form2->isVisible());
    Form2->close();
    QVERIFY(!Form2->isVisible());
    QCOMPARE(rig.exits, closing);
}

void TrayTest::exits_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("everShown");

    const QStringList notFound{QStringLiteral("Сервер не найден.")};
    QTest::newRow("Выход") << "menu" << 1 << QStringList() << true;
    QTest::newRow("server gone at start-up") << "gone at start" << 1 << notFound << false;
    // ... while the grace period for a tray runs out behind the message.
    QTest::newRow("server gone at start-up, no tray")
        << "gone at start, no tray" << 1 << notFound << false;
    QTest::newRow("server gone before a poll") << "gone later" << 1 << notFound << true;
    QTest::newRow("session end") << "session" << 0 << QStringList() << true;
}

void TrayTest::exits() {
    QFETCH(QString, how);
    QFETCH(int, code);
    QFETCH(QStringList, messages);
    QFETCH(bool, everShown);

    DesktopRig rig;
    rig.server.SetStatusBody(Roster({}, {"Ann"}));
    if (how.startsWith(QLatin1String("gone at start"))) {
        rig.server.Close();
        if (how.endsWith(QLatin1String("no tray"))) {
            rig.trayUp = false;
            rig.trayGraceMs = 20;
            rig.onMessage = [&rig](const MessageRequest&) {
                QVERIFY(kevrola::test::WaitUntil([&rig] { return rig.traySettled; }));
            };
        }
        rig.Start();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.exits.isEmpty(), 5000);
        if (rig.trayUp == false) // the grace period has run out by now
            QVERIFY(rig.traySettled);
        // Nothing was set up behind the message: no window, no icon, no log.
        QVERIFY(!Form2);
        QVERIFY(!QFile::exists(rig.File("log.txt")));
    } else {
        QVERIFY(rig.StartAndPoll());
        if (how == QLatin1String("menu")) {
            rig.form->Close->trigger();
        } else if (how == QLatin1String("session")) {
            rig.form->EndSession();
        } else {
            rig.server.Close();
            rig.form->Monitor1->Timer1Timer();
            QTRY_VERIFY_WITH_TIMEOUT(!rig.exits.isEmpty(), 5000);
        }
    }
    QCOMPARE(rig.exits, QList<int>{code});
    QCOMPARE(TrayLook(*rig.form), everShown ? Look::Hidden : Look::Absent);
    QStringList texts;
    for (const MessageRequest& m : rig.messages) {
        texts << m.text;
        QCOMPARE(m.caption, QStringLiteral("Kevrola "));
        QCOMPARE(m.icon, QMessageBox::NoIcon);
        QVERIFY(m.modal);
        // The design's words alone would leave the user guessing: the check's reason is below.
        QVERIFY2(!m.detail.isEmpty(), qPrintable(m.text));
    }
    QCOMPARE(texts, messages);
}

void TrayTest::runDesktopEndsWithItsExitCode_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("code");
#ifndef Q_OS_WIN
    // Windows has no SIGTERM; raised there, the C runtime ends the process with code 3.
    QTest::newRow("SIGTERM") << "signal" << 0;
#endif
    QTest::newRow("Выход") << "menu" << 1;
    QTest::newRow("server gone at start-up") << "gone" << 1;
    QTest::newRow("no tray, window closed") << "no tray" << 1;
}

void TrayTest::runDesktopEndsWithItsExitCode() {
    QFETCH(QString, how);
    QFETCH(int, code);

    TestHttpServer server;
    QVERIFY(server.Listen());
    server.SetStatusBody(Roster({}, {"Ann"}));
    QTemporaryDir dir;
    kevrola::MonitorConfig config;
    config.statusUrl = server.Address(QStringLiteral("/status/server.dat"));
    config.folder = kevrola::DataFolder(dir.path());
    config.initialInterval = std::chrono::milliseconds(20);
    if (how == QLatin1String("gone"))
        server.Close();
    kevrola::DesktopSeams seams;
    // Offscreen has no tray of its own.
    const bool trayUp = how != QLatin1String("no tray");
    seams.trayAvailable = [trayUp](bool) { return trayUp; };
    seams.trayGrace = std::chrono::milliseconds(50);

    QString boxText;
    QString boxCaption;
    int boxIcon = -1;
    QTimer driver;
    driver.setInterval(10);
    connect(&driver, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxText = box->text();
            boxCaption = box->windowTitle();
            boxIcon = box->icon();
            box->accept();
            return;
        }
        if (!trayUp) {
            if (Form2 && Form2->isVisible()) {
                driver.stop();
                Form2->close();
            }
            return;
        }
        if (!Form1 || !Form1->TrayIcon || !Form1->TrayIcon->isVisible())
            return;
        driver.stop();
        if (how == QLatin1String("signal"))
            std::raise(SIGTERM);
        else
            Form1->Close->trigger();
    });
    driver.start();
    // A run that hangs must not hang the suite.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, this, [] { QCoreApplication::exit(99); });
    watchdog.start(10000);

    QCOMPARE(kevrola::RunDesktop(config, seams), code);
    QVERIFY(!Form1);
    QVERIFY(!Form2);
    if (how == QLatin1String("gone")) {
        QCOMPARE(boxText, QStringLiteral("Сервер не найден."));
        QCOMPARE(boxCaption, QStringLiteral("Kevrola "));
        QCOMPARE(boxIcon, int(QMessageBox::NoIcon));
    } else if (!trayUp) {
        QCOMPARE(boxText, kevrola::NoTrayText(dir.path()));
        QCOMPARE(boxCaption, QStringLiteral("Kevrola "));
    } else {
        QCOMPARE(boxText, QString());
    }
}

void TrayTest::failedPollShowsErrorWhilePollsWait() {
    DesktopRig rig(40, 20);
    rig.server.SetStatusBody(Roster({}, {"Ann"}));
    QVERIFY(rig.StartAndPoll());
    rig.server.SetStatusBody("no sections here\r\n");
    int requestsWhileOpen = -1;
    rig.onMessage = [&](const MessageRequest&) {
        // As the modal box does: a nested loop in which the timers keep ticking.
        const int before = rig.server.ConnectionCount();
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
        requestsWhileOpen = rig.server.ConnectionCount() - before;
        rig.server.SetStatusBody(Roster({}, {"Bob"}));
    };
    QTRY_VERIFY_WITH_TIMEOUT(requestsWhileOpen >= 0, 5000);
    QCOMPARE(requestsWhileOpen, 0);
    QCOMPARE(rig.messages.size(), 1);
    QCOMPARE(rig.messages[0].caption, QStringLiteral("Kevrola "));
    QCOMPARE(rig.messages[0].icon, QMessageBox::Critical);
    QVERIFY(rig.messages[0].modal);
    QVERIFY(!rig.messages[0].text.isEmpty());
    // Once it is dismissed the next tick polls afresh.
    QTRY_COMPARE_WITH_TIMEOUT(rig.form->TrayIcon->toolTip(), QStringLiteral("Users:1 Games:0"),
                              5000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.form->Monitor1->State().Users == kevrola::NameTable{"Bob"}, 5000);
    QVERIFY(rig.exits.isEmpty());
}

void TrayTest::unwritableLogWarnsOnceWithoutStoppingPolls() {
    DesktopRig rig;
    rig.server.SetStatusBody(Roster({}, {"Ann"}));
    // A folder where the log belongs: it can be neither read nor written.
    QVERIFY(QDir(rig.dir.path()).mkdir(QStringLiteral("log.txt")));
    QVERIFY(rig.StartAndPoll());
    for (const QByteArray user : {"Bob", "Cy"}) {
        rig.server.SetStatusBody(Roster({}, {user}));
        QVERIFY(rig.Poll());
    }
    // One warning that the log cannot be written, one that it cannot be read,
    // at start-up; none per poll.
    QCOMPARE(rig.messages.size(), 2);
    for (const MessageRequest& m : rig.messages) {
        QCOMPARE(m.icon, QMessageBox::Warning);
        QCOMPARE(m.caption, QStringLiteral("Kevrola "));
        QVERIFY(!m.modal);
        QVERIFY2(m.text.contains(QDir::toNativeSeparators(rig.File("log.txt"))),
                 qPrintable(m.text));
    }
    QVERIFY(rig.messages[0].text.contains(QLatin1String("written to the log as soon")));
#if defined(Q_OS_WIN)
    // Windows refuses a folder opened as a file in the words it refuses any file with.
    QFile folder(rig.File("log.txt"));
    folder.open(QIODevice::ReadOnly);
    const QString refused = folder.errorString();
#else
    const QString refused = QStringLiteral("file to open is a directory");
#endif
    QVERIFY2(rig.messages[1].text.contains(refused), qPrintable(rig.messages[1].text));
    QVERIFY(rig.messages[1].text.contains(QLatin1String("polling goes on")));
    // The window still shows what happened, under a first line that says why
    // the old history is missing.
    const QStringList history = rig.History().split(QLatin1Char('\n'));
    QVERIFY2(history[0].startsWith(QLatin1String("Cannot open file ") +
                                   QDir::toNativeSeparators(rig.File("log.txt"))),
             qPrintable(history[0]));
    QCOMPARE(history.mid(1),
             (QStringList{"D[T] New user:Ann", "D[T] New user:Bob", "D[T] Delete user:Ann",
                          "D[T] New user:Cy", "D[T] Delete user:Bob"}));

    // The log works again and takes the kept lines; a new failure is news again.
    QVERIFY(QDir(rig.dir.path()).rmdir(QStringLiteral("log.txt")));
    QVERIFY(rig.Poll());
    QCOMPARE(rig.ReadFile("log.txt"), QByteArray("D[T] New user:Ann\r\n"
                                                 "D[T] New user:Bob\r\nD[T] Delete user:Ann\r\n"
                                                 "D[T] New user:Cy\r\nD[T] Delete user:Bob\r\n"));
    QCOMPARE(rig.messages.size(), 2);
    QVERIFY(QFile::remove(rig.File("log.txt")));
    QVERIFY(QDir(rig.dir.path()).mkdir(QStringLiteral("log.txt")));
    rig.server.SetStatusBody(Roster({}, {"Di"}));
    QVERIFY(rig.Poll());
    QCOMPARE(rig.messages.size(), 3);
    QVERIFY(rig.exits.isEmpty());
    QCOMPARE(rig.History().split(QLatin1Char('\n')).size(), 1 + 5 + 2);
}

QTEST_MAIN(TrayTest)
#include "TrayTest.moc"
