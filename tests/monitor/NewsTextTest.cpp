#include "monitor/NewsText.h"

#include <QTest>

using kevrola::NameTable;
using kevrola::NewsItem;
using kevrola::NewsText;
using Kind = kevrola::NewsItem::Kind;

Q_DECLARE_METATYPE(std::vector<kevrola::NewsItem>)

class NewsTextTest : public QObject {
    Q_OBJECT

private slots:
    void summary_data();
    void summary();
    void serverState();
};

void NewsTextTest::summary_data() {
    QTest::addColumn<std::vector<NewsItem>>("news");
    QTest::addColumn<bool>("back");
    QTest::addColumn<QString>("text");
    const NameTable six{"anna", "bob", "cid", "dan", "eve", "fay"};
    QTest::newRow("nothing") << std::vector<NewsItem>{} << false << "";
    QTest::newRow("one") << std::vector<NewsItem>{{Kind::CameOnline, {"anna"}}} << false
                         << "anna came online";
    QTest::newRow("two") << std::vector<NewsItem>{{Kind::WentOffline, {"anna", "bob"}}} << false
                         << "anna and bob went offline";
    QTest::newRow("three, all named")
        << std::vector<NewsItem>{{Kind::CameOnline, {"anna", "bob", "cid"}}} << false
        << "anna, bob and cid came online";
    QTest::newRow("six: two and a count") << std::vector<NewsItem>{{Kind::CameOnline, six}} << false
                                          << "anna, bob and 4 more came online";
    QTest::newRow("four: two and a count")
        << std::vector<NewsItem>{{Kind::CameOnline, {"anna", "bob", "cid", "dan"}}} << false
        << "anna, bob and 2 more came online";
    QTest::newRow("at start, one")
        << std::vector<NewsItem>{{Kind::Online, {"anna"}}} << false << "anna is online";
    QTest::newRow("at start, several")
        << std::vector<NewsItem>{{Kind::Online, six}} << false << "anna, bob and 4 more are online";
    // Three entries for the whole message: the later kinds get what is left.
    QTest::newRow("kinds share the three")
        << std::vector<NewsItem>{{Kind::CameOnline, {"anna", "bob"}},
                                 {Kind::WentOffline, {"cid", "dan"}},
                                 {Kind::NewGames, {"Duel"}}}
        << false << "anna and bob came online; 2 more went offline; new games: 1 more";
    QTest::newRow("one of each")
        << std::vector<NewsItem>{{Kind::CameOnline, {"anna"}},
                                 {Kind::WentOffline, {"bob"}},
                                 {Kind::NewGames, {"Duel"}},
                                 {Kind::GamesGone, {"Arena", "Cup"}}}
        << false << "anna came online; bob went offline; new games: Duel; games closed: 2 more";
    QTest::newRow("games") << std::vector<NewsItem>{{Kind::NewGames, {"Duel", "Cup"}},
                                                    {Kind::GamesGone, {"Arena"}}}
                           << false << "new games: Duel and Cup; games closed: Arena";
    QTest::newRow("back first") << std::vector<NewsItem>{{Kind::CameOnline, {"anna"}}} << true
                                << "Server reachable again; anna came online";
    QTest::newRow("back alone") << std::vector<NewsItem>{} << true << "Server reachable again";
    // A name is text to show, never a format: what it holds stays as it is.
    QTest::newRow("names that look like formats")
        << std::vector<NewsItem>{{Kind::CameOnline, {"%1", "%2 x", "a%n"}}} << false
        << "%1, %2 x and a%n came online";
    // A name reaches a terminal through the notify command, and the desktop's
    // notification: nothing in it may steer either.
    QTest::newRow("escape sequences shown as text")
        << std::vector<NewsItem>{{Kind::CameOnline,
                                  {"\x1b]0;owned\x07", "a\bb",
                                   "\xc2\x9b"
                                   "2J"}}}
        << false << "\\x1b]0;owned\\x07, a\\x08b and \\x9b2J came online";
    QTest::newRow("a long name cut short")
        << std::vector<NewsItem>{{Kind::NewGames, {std::string(10 << 20, 'g')}}} << false
        << "new games: " + QString(NewsText::MaxNameChars, u'g') + QChar(0x2026);
    QTest::newRow("a name cut between the bytes of a character")
        << std::vector<NewsItem>{{Kind::CameOnline, {std::string(63, 'a') + "\xd0\xaf\xd0\xaf"}}}
        << false << QString(63, u'a') + QChar(0x42f) + QChar(0x2026) + " came online";
    // The message is the notify command's one argument: never one of its options.
    QTest::newRow("a name like an option")
        << std::vector<NewsItem>{{Kind::Online, {"-rf"}}} << false << " -rf is online";
    QTest::newRow("markup stays text for the box to show")
        << std::vector<NewsItem>{{Kind::CameOnline, {"<b>x</b>"}}} << false
        << "<b>x</b> came online";
}

void NewsTextTest::summary() {
    QFETCH(std::vector<NewsItem>, news);
    QFETCH(bool, back);
    QTEST(NewsText::Summary(news, back), "text");
}

void NewsTextTest::serverState() {
    const QDateTime since(QDate(2026, 12, 15), QTime(18, 41, 25));
    const QString offline = NewsText::Offline(since);
    QVERIFY2(offline.startsWith(QLatin1String("Server not reachable since ")), qPrintable(offline));
    // The time in the locale's own format, as the history lines have it.
    QVERIFY2(offline.contains(QLatin1String("41:25")), qPrintable(offline));
    QVERIFY(!NewsText::Back().isEmpty());
}

QTEST_GUILESS_MAIN(NewsTextTest)
#include "NewsTextTest.moc"
