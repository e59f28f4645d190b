#include "monitor/SeenAnswers.h"

#include <QTest>

using kevrola::Presence;
using kevrola::SeenAnswers;

// The three answers of --seen, from the line the holder sends to the words
// the user reads.
class SeenAnswersTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void words_data();
    void words();
    void fromTheRecord();
};

void SeenAnswersTest::initTestCase() {
    // The stamps as a German user reads them, in a zone of our choosing.
    qputenv("TZ", "UTC");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void SeenAnswersTest::words_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("text"); // empty: not an answer
    QTest::newRow("online") << QByteArray("online 2026-12-17T14:05:11Z exact")
                            << "anna: online since 17.12.2026 14:05:11 (2 h 10 min)";
    QTest::newRow("online, lower bound")
        << QByteArray("online 2026-12-17T14:05:11Z at-least")
        << "anna: online at least 2 h 10 min, since 17.12.2026 14:05:11";
    QTest::newRow("last seen") << QByteArray("seen 2026-12-16T22:40:03Z 2026-12-16T21:35:00Z exact")
                               << "anna: last seen 16.12.2026 22:40:03 (online 1 h 5 min)";
    QTest::newRow("last seen, lower bound")
        << QByteArray("seen 2026-12-16T22:40:03Z 2026-12-16T21:35:00Z at-least")
        << "anna: last seen 16.12.2026 22:40:03 (online at least 1 h 5 min)";
    QTest::newRow("not seen") << QByteArray("none") << "anna: not seen";
    QTest::newRow("garbage") << QByteArray("online tomorrow") << "";
    QTest::newRow("cut short") << QByteArray("seen 2026-12-16T22:40:03Z") << "";
    QTest::newRow("empty") << QByteArray() << "";
}

void SeenAnswersTest::words() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, text);
    // 2026-12-17T16:15:11Z
    const std::optional<QString> words =
        SeenAnswers::Words(QStringLiteral("anna"), answer, 1797524111);
    QCOMPARE(words.value_or(QString()), text);
}

void SeenAnswersTest::fromTheRecord() {
    const auto record =
        Presence::ParseRecord("2026-12-16T22:40:03Z 2026-12-16T21:35:00Z exact anna\n");
    // Byte for byte: another spelling is another user.
    QCOMPARE(SeenAnswers::FromRecord(record, {"anna", "Anna", ""}),
             QList<QByteArray>(
                 {"seen 2026-12-16T22:40:03Z 2026-12-16T21:35:00Z exact", "none", "none"}));
}

QTEST_GUILESS_MAIN(SeenAnswersTest)
#include "SeenAnswersTest.moc"
