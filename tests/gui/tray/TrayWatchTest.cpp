#include "gui/tray/TrayWatch.h"

#include <QSignalSpy>
#include <QTest>
#include <chrono>

using kevrola::TrayWatch;
using namespace std::chrono_literals;

namespace {

// A probe that finds a tray from its `from`-th question on (never when 0),
// and notes whether each question came before or after the grace period.
struct ScriptedTray {
    int from = 0;
    QList<bool> asked;

    TrayWatch::Probe Probe() {
        return [this](bool settled) {
            asked << settled;
            return from > 0 && asked.size() >= from;
        };
    }
};

} // namespace

class TrayWatchTest : public QObject {
    Q_OBJECT

private slots:
    void saysOnceWhetherATrayIsThere_data();
    void saysOnceWhetherATrayIsThere();
    void anAnswerWithinTheGracePeriodIsKept();
};

void TrayWatchTest::saysOnceWhetherATrayIsThere_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("missing");

    QTest::newRow("there at the first question") << 1 << false;
    QTest::newRow("comes within the grace period") << 3 << false;
    QTest::newRow("comes after it") << 40 << true;
    QTest::newRow("never") << 0 << true;
}

void TrayWatchTest::saysOnceWhetherATrayIsThere() {
    QFETCH(int, from);
    QFETCH(bool, missing);

    ScriptedTray tray;
    tray.from = from;
    // Rechecks every few milliseconds; a grace period that ends in the test
    // only where the tray is to be missed, so a slow machine cannot end it early.
    TrayWatch watch(tray.Probe(), missing ? 60ms : 1h, 5ms);
    QSignalSpy available(&watch, &TrayWatch::trayAvailable);
    QSignalSpy none(&watch, &TrayWatch::trayMissing);
    watch.Start();

    if (missing)
        QVERIFY(none.wait(5000));
    if (from > 0)
        QTRY_COMPARE_WITH_TIMEOUT(available.size(), 1, 5000);
    else // it goes on looking
        QTRY_VERIFY_WITH_TIMEOUT(tray.asked.size() > 30, 5000);
    QCOMPARE(none.size(), missing ? 1 : 0);
    QCOMPARE(available.size(), from > 0 ? 1 : 0);
    QCOMPARE(watch.Available(), from > 0);

    // Unsettled questions first, then settled ones, and "none" said only
    // after a settled question found nothing.
    const qsizetype firstSettled = tray.asked.indexOf(true);
    for (qsizetype i = 0; i < tray.asked.size(); ++i)
        QCOMPARE(tray.asked[i], firstSettled >= 0 && i >= firstSettled);
    QCOMPARE(firstSettled >= 0, missing);
    // Once a tray has been seen the watch asks no more.
    if (from > 0)
        QCOMPARE(tray.asked.size(), qsizetype(from));
}

void TrayWatchTest::anAnswerWithinTheGracePeriodIsKept() {
    // Asked directly, as when the initial poll adds the icon, before any recheck.
    ScriptedTray tray;
    tray.from = 1;
    TrayWatch watch(tray.Probe(), 50ms, 1h);
    QSignalSpy available(&watch, &TrayWatch::trayAvailable);
    QSignalSpy none(&watch, &TrayWatch::trayMissing);
    watch.Start();
    QVERIFY(watch.Available());
    QCOMPARE(available.size(), 1);

    // A second watch without a tray, started now, tells when the first one's
    // grace period is over too.
    ScriptedTray nothing;
    TrayWatch witness(nothing.Probe(), 50ms, 1h);
    QSignalSpy witnessNone(&witness, &TrayWatch::trayMissing);
    witness.Start();
    QVERIFY(witnessNone.wait(5000));
    QCOMPARE(none.size(), 0);
    QCOMPARE(tray.asked, QList<bool>{false});
}

QTEST_GUILESS_MAIN(TrayWatchTest)
#include "TrayWatchTest.moc"
