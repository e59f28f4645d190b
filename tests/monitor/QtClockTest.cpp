#include "monitor/QtClock.h"

#include "support/Wine.h"

#include <QTest>
#include <algorithm>
#include <ctime>
#include <string>

using kevrola::QtClock;
using kevrola::Timestamp;

namespace {

QString Text(const Timestamp& stamp) {
    return QString::fromStdString(stamp.date + "[" + stamp.time);
}

// The zone of the C library for one test, the one of the machine after it.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone)
        : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ")) {
        Set(zone);
    }
    ~ZoneScope() {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }
    static void Set(const char* zone) {
        qputenv("TZ", zone);
        tzset();
    }

private:
    bool had_;
    QByteArray old_;
};

// A wall clock the test sets, counting how often it is read.
struct ManualTime {
    qint64 seconds = 0;
    int reads = 0;
    QtClock::TimeSource Source() {
        return [this] {
            ++reads;
            return seconds;
        };
    }
};

qint64 Utc(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC).toSecsSinceEpoch();
}

} // namespace

class QtClockTest : public QObject {
    Q_OBJECT

private slots:
    void clockFormats_data();
    void clockFormats();
    void readsTheClockOncePerLineAndConvertsOncePerSecond();
    void localTimeFollowsTheZone_data();
    void localTimeFollowsTheZone();
    void datesAndTimesAreInTheNamesEncoding();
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
    const QtClock clock{QLocale(locale)};
    const auto stamp = clock.Stamp(QDateTime(QDate(2026, 12, 15), QTime(18, 41, 25)));
    QTEST(Text(stamp), "stamp");
}

void QtClockTest::readsTheClockOncePerLineAndConvertsOncePerSecond() {
    ZoneScope zone("UTC0");
    ManualTime time;
    int conversions = 0;
    QtClock clock(QLocale(QStringLiteral("de_DE")), time.Source(), [&](const QString& text) {
        ++conversions;
        return text.toStdString();
    });
    time.seconds = Utc(2026, 12, 15, 18, 41, 25);
    QCOMPARE(Text(clock.Now()), QStringLiteral("15.12.2026[18:41:25"));
    QCOMPARE(Text(clock.Now()), QStringLiteral("15.12.2026[18:41:25"));
    QCOMPARE(conversions, 2); // the date and the time, once for the second
    time.seconds += 1;
    QCOMPARE(Text(clock.Now()), QStringLiteral("15.12.2026[18:41:26"));
    QCOMPARE(time.reads, 3);
    QCOMPARE(conversions, 4);
    // The clock may go back (an NTP step); a new second is a new second.
    time.seconds -= 5;
    QCOMPARE(Text(clock.Now()), QStringLiteral("15.12.2026[18:41:21"));

    // The real clock: two readings a moment apart are a second apart at most.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const qint64 now = QtClock::WallClockSeconds();
    QVERIFY(now - before >= 0 && now - before <= 1);
}

void QtClockTest::localTimeFollowsTheZone_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<qint64>("second");
    QTest::addColumn<QByteArray>("nextZone"); // set between the two stamps
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("next"); // one second later

    QTest::newRow("midnight: the date turns with the time")
        << QByteArray("UTC0") << Utc(2026, 12, 31, 23, 59, 59) << QByteArray()
        << "31.12.2026[23:59:59"
        << "01.01.2027[00:00:00";
    QTest::newRow("the zone changes") << QByteArray("UTC0") << Utc(2026, 12, 15, 18, 41, 25)
                                      << QByteArray("XYZ-3") << "15.12.2026[18:41:25"
                                      << "15.12.2026[21:41:26";
    QTest::newRow("a zone west of Greenwich, across midnight")
        << QByteArray("UTC0") << Utc(2026, 12, 16, 2, 0, 0) << QByteArray("ABC5")
        << "16.12.2026[02:00:00"
        << "15.12.2026[21:00:01";
    // US Eastern: clocks go from 1:59:59 to 3:00:00 on 8 March 2026.
    QTest::newRow("daylight saving starts")
        << QByteArray("EST5EDT,M3.2.0,M11.1.0") << Utc(2026, 3, 8, 6, 59, 59) << QByteArray()
        << "08.03.2026[01:59:59"
        << "08.03.2026[03:00:00";
}

void QtClockTest::localTimeFollowsTheZone() {
    QFETCH(QByteArray, zone);
    QFETCH(qint64, second);
    QFETCH(QByteArray, nextZone);
    if (zone.contains(',') && kevrola::test::UnderWine())
        QSKIP("Wine follows a TZ's offsets but not its daylight-saving rule");
    ZoneScope scope(zone.constData());
    ManualTime time;
    QtClock clock(QLocale(QStringLiteral("de_DE")), time.Source());
    time.seconds = second;
    QTEST(Text(clock.Now()), "first");
    if (!nextZone.isEmpty())
        ZoneScope::Set(nextZone.constData());
    time.seconds = second + 1;
    QTEST(Text(clock.Now()), "next");
}

void QtClockTest::datesAndTimesAreInTheNamesEncoding() {
    // Greek marks the morning with "π.μ."; a code page without Greek letters
    // cannot hold it, as a non-Greek Windows ANSI page cannot.
    const QLocale greek(QStringLiteral("el_GR"));
    const QDateTime morning(QDate(2026, 12, 15), QTime(9, 5, 7));
    const QString shownTime = greek.toString(morning.time(), QtClock::TimeFormat(greek));
    QVERIFY2(
        std::any_of(shownTime.begin(), shownTime.end(), [](QChar c) { return c.unicode() > 0xff; }),
        qPrintable(shownTime));

    const QtClock latin1(greek, QtClock::WallClockSeconds,
                         [](const QString& text) { return text.toLatin1().toStdString(); });
    const Timestamp stamp = latin1.Stamp(morning);
    QCOMPARE(QByteArray::fromStdString(stamp.time), shownTime.toLatin1());
    QVERIFY(QByteArray::fromStdString(stamp.time) != shownTime.toUtf8());

    // Unless told otherwise, the clock writes what the names are read as.
    const QtClock local(greek);
    QCOMPARE(QByteArray::fromStdString(local.Stamp(morning).time), shownTime.toLocal8Bit());
    QCOMPARE(QtClock::LocalEightBit(shownTime), shownTime.toLocal8Bit().toStdString());
}

QTEST_GUILESS_MAIN(QtClockTest)
#include "QtClockTest.moc"
