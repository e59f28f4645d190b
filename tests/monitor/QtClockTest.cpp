#include "monitor/QtClock.h"

#include <QTest>

class QtClockTest : public QObject {
    Q_OBJECT

private slots:
    void clockFormats_data();
    void clockFormats();
};

void QtClockTest::clockFormats_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("stamp");
    QTest::newRow("en_US evening") << "en_US"
                                   << "12/15/2026[6:41:25 PM";
    QTest::newRow("ru_RU evening") << "ru_RU"
                                   << "15.12.2026[18:41:25";
    QTest::newRow("de_DE") << "de_DE"
                           << "15.12.2026[18:41:25";
}

void QtClockTest::clockFormats() {
    QFETCH(QString, locale);
    const kevrola::QtClock clock{QLocale(locale)};
    const auto stamp = clock.Stamp(QDateTime(QDate(2026, 12, 15), QTime(18, 41, 25)));
    QTEST(QString::fromStdString(stamp.date + "[" + stamp.time), "stamp");
}

QTEST_GUILESS_MAIN(QtClockTest)
#include "QtClockTest.moc"
