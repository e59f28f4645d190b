/*
 * Data-driven Qt tests for NewsText. Summary joins a list of news items, each a kind with its
 * names, and a server-back flag into one line of text, and Offline and Back give the server-state
 * messages. summary_data fills a table of rows with items, flag and expected text, and summary
 * runs Summary on each row and compares the result. leftAfter gives Summary a last-seen lookup, so
 * that a single departure is told with how long that user stayed.
 */
#include "monitor/NewsText.h"

#include <QTest>

using kevrola::NameList;
using kevrola::NewsItem;
using kevrola::NewsText;
using Kind = kevrola::NewsItem::Kind;

// Lets a vector of NewsItem be a QTest column type, which addColumn and QFETCH need.
Q_DECLARE_METATYPE(std::vector<kevrola::NewsItem>)

class NewsTextTest : public QObject {
    Q_OBJECT

private slots:
    void summary_data();
    void summary();
    void serverState();
    void leftAfter_data();
    void leftAfter();
};

void NewsTextTest::summary_data() {
    QTest::addColumn<std::vector<NewsItem>>("news");
    QTest::addColumn<bool>("back");
    QTest::addColumn<QString>("text");
    // Six names go past the three-entry limit, so only two are named and the other 6 - 2 = 4 are
    // counted.
    const NameList six{"anna", "bob", "cid", "dan", "eve", "fay"};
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
    // Four names are one over the limit, yet they still give two names and "2 more", so a count
    // never stands beside a third name.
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
    // anna, bob and Duel use up the three entries, so GamesGone shows only its count of 2.
    QTest::newRow("one of each")
        << std::vector<NewsItem>{{Kind::CameOnline, {"anna"}},
                                 {Kind::WentOffline, {"bob"}},
                                 {Kind::NewGames, {"Duel"}},
                                 {Kind::GamesGone, {"Arena", "Cup"}}}
        << false << "anna came online; bob went offline; new games: Duel; games closed: 2 more";
    QTest::newRow("games") << std::vector<NewsItem>{{Kind::NewGames, {"Duel", "Cup"}},
                                                    {Kind::GamesGone, {"Arena"}}}
                           << false << "new games: Duel and Cup; games closed: Arena";
    // The back flag puts "Server reachable again" before any news.
    QTest::newRow("back first") << std::vector<NewsItem>{{Kind::CameOnline, {"anna"}}} << true
                                << "Server reachable again; anna came online";
    // With no news the back flag still gives a message of its own.
    QTest::newRow("back alone") << std::vector<NewsItem>{} << true << "Server reachable again";
    // A name is text to show, never a format: what it holds stays as it is.
    QTest::newRow("names that look like formats")
        << std::vector<NewsItem>{{Kind::CameOnline, {"%1", "%2 x", "a%n"}}} << false
        << "%1, %2 x and a%n came online";
    // A name reaches a terminal through the notify command, and the desktop's
    // notification: nothing in it may steer either.
    QTest::newRow("escape sequences shown as text")
        << std::vector<NewsItem>{{Kind::CameOnline, {"\x1b]0;owned\x07", "a\bb"}}} << false
        << "\\x1b]0;owned\\x07 and a\\x08b came online";
    // A 10 MiB name (10 << 20 bytes) is cut to MaxNameChars characters and ends in an ellipsis,
    // U+2026.
    QTest::newRow("a long name cut short")
        << std::vector<NewsItem>{{Kind::NewGames, {std::string(10 << 20, 'g')}}} << false
        << "new games: " + QString(NewsText::MaxNameChars, u'g') + QChar(0x2026);
    // Names are in the local 8-bit encoding: UTF-8 on the Unix desktops, the ANSI code page on
    // Windows, where these bytes are printable letters of their own.
    if (QString::fromLocal8Bit("\xd0\xaf") == QString(QChar(0x42f))) {
        // These rows run only where the local 8-bit encoding decodes these bytes as UTF-8;
        // elsewhere they would be other printable letters.
        QTest::newRow("a C1 control shown as text") << std::vector<NewsItem>{{Kind::CameOnline,
                                                                              {"\xc2\x9b"
                                                                               "2J"}}}
                                                    << false << "\\x9b2J came online";
        // The cut counts decoded characters, not bytes: 63 letters and one whole character are
        // kept, so no character is split.
        QTest::newRow("a name cut between the bytes of a character")
            << std::vector<NewsItem>{{Kind::CameOnline,
                                      {std::string(63, 'a') + "\xd0\xaf\xd0\xaf"}}}
            << false << QString(63, u'a') + QChar(0x42f) + QChar(0x2026) + " came online";
    }
    // The message is the notify command's one argument: never one of its options.
    QTest::newRow("a name like an option")
        << std::vector<NewsItem>{{Kind::Online, {"-rf"}}} << false << " -rf is online";
    // Angle brackets come back unescaped: the summary leaves markup to whatever shows it.
    QTest::newRow("markup stays text for the box to show")
        << std::vector<NewsItem>{{Kind::CameOnline, {"<b>x</b>"}}} << false
        << "<b>x</b> came online";
}

void NewsTextTest::summary() {
    QFETCH(std::vector<NewsItem>, news);
    QFETCH(bool, back);
    // QTEST compares Summary's result with the row's text column.
    QTEST(NewsText::Summary(news, back), "text");
}

void NewsTextTest::serverState() {
    const QDateTime since(QDate(2026, 12, 15), QTime(18, 41, 25));
    const QString offline = NewsText::Offline(since);
    // Only the fixed prefix and the clock part are checked, since the full date format depends on
    // the locale.
    QVERIFY2(offline.startsWith(QLatin1String("Server not reachable since ")), qPrintable(offline));
    // The time in the locale's own format, as the history lines have it.
    QVERIFY2(offline.contains(QLatin1String("41:25")), qPrintable(offline));
    // Only that Back gives some text is checked, not its wording.
    QVERIFY(!NewsText::Back().isEmpty());
}

void NewsTextTest::leftAfter_data() {
    QTest::addColumn<std::vector<NewsItem>>("news");
    QTest::addColumn<QString>("text");
    // anna was on for 2 h 10 min, from a poll that saw her come; bob from the
    // run's first poll, so at least; cid is not known.
    QTest::newRow("one who came while watched")
        << std::vector<NewsItem>{{Kind::WentOffline, {"anna"}}} << "anna left after 2 h 10 min";
    QTest::newRow("one there since the start")
        << std::vector<NewsItem>{{Kind::WentOffline, {"bob"}}} << "bob left after at least 5 min";
    QTest::newRow("one not known")
        << std::vector<NewsItem>{{Kind::WentOffline, {"cid"}}} << "cid went offline";
    QTest::newRow("several keep the short form")
        << std::vector<NewsItem>{{Kind::WentOffline, {"anna", "bob"}}}
        << "anna and bob went offline";
    QTest::newRow("beside other news")
        << std::vector<NewsItem>{{Kind::CameOnline, {"cid"}}, {Kind::WentOffline, {"anna"}}}
        << "cid came online; anna left after 2 h 10 min";
}

void NewsTextTest::leftAfter() {
    QFETCH(std::vector<NewsItem>, news);
    using kevrola::Presence;
    // Stands in for presence history: each known name maps to a Seen value, and any other name has
    // none.
    const auto lastSeen = [](const kevrola::Name& name) -> std::optional<Presence::Seen> {
        if (name == "anna")
            return Presence::Seen{{1000, false}, 1000 + 2 * 3600 + 10 * 60 + 59};
        if (name == "bob")
            return Presence::Seen{{1000, true}, 1300};
        // With no history the departure falls back to the plain "went offline".
        return std::nullopt;
    };
    // Passes back as false, so only the lookup changes the text compared with the summary rows.
    QTEST(NewsText::Summary(news, false, lastSeen), "text");
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(NewsTextTest)
#include "NewsTextTest.moc"
