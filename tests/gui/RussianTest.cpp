// The desktop program in a Russian session, with the translations the program
// installs: what this project added is Russian, what the design gives stays
// exactly as given.
#include "app/Options.h"
#include "gui/DesktopRig.h"
#include "i18n/Translations.h"
#include "monitor/NewsText.h"

#include <QApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QTabWidget>

using kevrola::Form2;
using kevrola::MessageRequest;
using kevrola::test::DesktopRig;
using kevrola::test::Roster;

// Qt test object whose slots QTest::qExec runs one by one from main, after main has set up a
// Russian session and installed the program's translations.
class RussianTest : public QObject {
    Q_OBJECT

private slots:
    void designStringsStayAsGiven();
    void designMessagesStayAsGiven_data();
    void designMessagesStayAsGiven();
    void addedStringsAreRussian();
    void newsIsRussian();
    void commandLineIsRussian();
};

// The tray menu captions are expected in Russian, while the tray tooltip, the Statistics window's
// title, label and tab names, and the history lines are expected word for word as designed.
void RussianTest::designStringsStayAsGiven() {
    DesktopRig rig;
    // One game and two users, so the tooltip and label read "Users:2 Games:1".
    rig.server.SetStatusBody(Roster({"Arena"}, {"Ann", "Bob"}));
    QVERIFY(rig.StartAndPoll());
    QCOMPARE(rig.form->Open->text(), QStringLiteral("Открыть"));
    QCOMPARE(rig.form->Hide->text(), QStringLiteral("Скрыть"));
    QCOMPARE(rig.form->Close->text(), QStringLiteral("Выход"));
    QCOMPARE(rig.form->TrayIcon->toolTip(), QStringLiteral("Users:2 Games:1"));
    // Triggering the Open action must show the Statistics window, Form2, before its texts are
    // checked.
    rig.form->Open->trigger();
    QVERIFY(Form2->isVisible());
    QCOMPARE(Form2->windowTitle(), QStringLiteral("Statistics"));
    QCOMPARE(Form2->Label1->text(), QStringLiteral("Users:2 Games:1"));
    QCOMPARE(Form2->PageControl1->tabText(0), QStringLiteral("Users"));
    QCOMPARE(Form2->PageControl1->tabText(1), QStringLiteral("Games"));
    QCOMPARE(Form2->PageControl1->tabText(2), QStringLiteral("History"));
    // Under the designed empty line of a new log.
    QCOMPARE(rig.History(),
             QStringLiteral("\nD[T] New game:Arena\nD[T] New user:Ann\nD[T] New user:Bob"));
    // The second poll drops Arena and Ann; the history must end with the game's deletion and then
    // the user's, in that order.
    rig.server.SetStatusBody(Roster({}, {"Bob"}));
    QVERIFY(rig.Poll());
    QVERIFY2(rig.History().endsWith(QStringLiteral("D[T] Delete game:Arena\nD[T] Delete user:Ann")),
             qPrintable(rig.History()));
}

// Each row gives how the server fails after a good poll, and the exact message text expected.
void RussianTest::designMessagesStayAsGiven_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::newRow("the server gone") << "gone"
                                     << "Сервер не найден.";
    QTest::newRow("a status file without its sections") << "no sections"
                                                        << "List index out of bounds (-1)";
}

void RussianTest::designMessagesStayAsGiven() {
    QFETCH(QString, how);
    QFETCH(QString, text);
    DesktopRig rig;
    rig.server.SetStatusBody(Roster({}, {"Ann"}));
    // The first poll must succeed, so the failure tested is a change from a working state.
    QVERIFY(rig.StartAndPoll());
    if (how == QLatin1String("gone"))
        rig.server.Close();
    else
        rig.server.SetStatusBody("no sections here\r\n");
    // Calls the timer's slot directly, so the test needs no wait for the timer's interval.
    rig.form->Monitor1->Timer1Timer();
    // The rig collects message boxes as they are shown; wait up to 5 s for the first.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.messages.isEmpty(), 5000);
    QCOMPARE(rig.messages[0].text, text);
    // The caption keeps its trailing blank and is compared exactly.
    QCOMPARE(rig.messages[0].caption, QStringLiteral("Kevrola "));
}

void RussianTest::addedStringsAreRussian() {
    DesktopRig rig;
    rig.server.SetStatusBody(Roster({}, {"Ann"}));
    // No tray is reported, and the rig waits only 20 ms for one before falling back to the message
    // box.
    rig.trayUp = false;
    rig.trayGraceMs = 20;
    QVERIFY(rig.StartAndPoll());
    // The box that stands in for a missing tray names the window by its caption.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.messages.isEmpty(), 5000);
    const QString box = rig.messages[0].text;
    QVERIFY2(box.startsWith(QStringLiteral("На этом рабочем столе нет области уведомлений")),
             qPrintable(box));
    QVERIFY2(box.contains(QLatin1String("Statistics")) &&
                 box.contains(QDir::toNativeSeparators(rig.dir.path())),
             qPrintable(box));
    // With no tray, the Statistics window is shown at once, and every find field in it must carry
    // the Russian placeholder.
    QVERIFY(Form2->isVisible());
    const QList<QLineEdit*> finds = Form2->findChildren<QLineEdit*>();
    QVERIFY(!finds.isEmpty());
    for (const QLineEdit* find : finds)
        QCOMPARE(find->placeholderText(), QStringLiteral("Найти"));
}

void RussianTest::newsIsRussian() {
    using Kind = kevrola::NewsItem::Kind;
    using kevrola::NameList;
    using kevrola::NewsText;
    // Past two names the rest collapse into a count: five names give "anna, bob" and a count of 3.
    QCOMPARE(NewsText::Summary({{Kind::CameOnline, NameList{"anna", "bob", "cid", "dan", "eve"}}}),
             QStringLiteral("пришли в сеть: anna, bob и ещё 3"));
    // Several kinds in one summary are joined with "; ", in the order given.
    QCOMPARE(NewsText::Summary({{Kind::WentOffline, NameList{"anna"}},
                                {Kind::NewGames, NameList{"Arena"}},
                                {Kind::GamesGone, NameList{"Duel"}}}),
             QStringLiteral("ушли из сети: anna; новые игры: Arena; закрытые игры: Duel"));
    // The second argument, true, puts the server-back text before the summary.
    QCOMPARE(NewsText::Summary({{Kind::Online, NameList{"anna"}}}, true),
             QStringLiteral("Сервер снова доступен; в сети: anna"));
    // Only the prefix is checked, because the rest depends on the current time.
    QVERIFY(NewsText::Offline(QDateTime::currentDateTime())
                .startsWith(QStringLiteral("Сервер недоступен с ")));
}

void RussianTest::commandLineIsRussian() {
    // The second argument is the default server used when none is given on the command line.
    const std::optional<kevrola::Options> help = kevrola::ParseOptions(
        {QStringLiteral("kevrola"), QStringLiteral("--help")}, QStringLiteral("localhost:8155"));
    QVERIFY(help);
    QVERIFY2(
        help->helpText.contains(QStringLiteral(
            "Следит за файлом состояния игрового сервера и записывает, кто пришёл и кто ушёл.")),
        qPrintable(help->helpText));
    // The options themselves are the same in every language.
    QVERIFY(help->helpText.contains(QStringLiteral("--server <ХОСТ[:ПОРТ]>")));
    QString error;
    // An interval of 0 falls outside 1 to 86400 seconds, so parsing yields no options and fills
    // error.
    QVERIFY(!kevrola::ParseOptions(
        {QStringLiteral("kevrola"), QStringLiteral("--interval"), QStringLiteral("0")},
        QStringLiteral("localhost:8155"), &error));
    QCOMPARE(error,
             QStringLiteral("Неверное значение --interval: «0» (нужно от 1 до 86400 секунд)"));
    // Qt's own part of the help, where Debian's Qt translations are installed.
    if (QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ru.qm"))
        QVERIFY2(help->helpText.startsWith(QStringLiteral("Использование: kevrola")),
                 qPrintable(help->helpText));
}

// Sets the environment before QApplication exists, so the locale and translations are chosen from
// LANG alone.
int main(int argc, char** argv) {
    // A Russian session as the desktop sets it up; nothing may speak over it.
    qputenv("LANG", "ru_RU.UTF-8");
    // These variables would take precedence over LANG, so they are cleared.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        qunsetenv(name);
    QApplication app(argc, argv);
    kevrola::InstallTranslations(app);
    RussianTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "RussianTest.moc"
