/*
 * Tests how the activity code reads and presents the CSV of polls. ActivitySeries turns samples
 * into chart columns, hours of the week and a busiest-hour text. ActivityReader::Parser takes the
 * file in slices of any size and counts damaged lines. ActivityPanel first reads a file on its
 * own, then merges in polls added during the read. ActivityWindow loads its size, place and range
 * from an INI file and writes them back. Separate cases check that a FIFO or a symbolic link is
 * refused rather than read.
 */
#include "gui/activity/ActivityPanel.h"
#include "gui/activity/ActivityPlace.h"
#include "gui/activity/ActivityReader.h"
#include "gui/activity/ActivitySeries.h"
#include "gui/activity/ActivityWindow.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <mutex>

#if !defined(Q_OS_WIN)
#include <sys/stat.h>
#endif

using kevrola::ActivityPanel;
using kevrola::ActivityPlace;
using kevrola::ActivityReader;
using kevrola::ActivitySample;
using kevrola::ActivitySeries;
using kevrola::ActivitySources;
using kevrola::ActivityWindow;

// Registers the sample vector so it can serve as a QTest data column.
Q_DECLARE_METATYPE(std::vector<ActivitySample>)

// What the Activity window makes of "activity.csv": the chart's gaps, the
// busiest hour, the most ever on, damaged lines, and polls that land while
// the file is read; and the window's place, kept across runs.
class ActivityTest : public QObject {
    Q_OBJECT

private slots:
    void gaps_data();
    void gaps();
    void hoursOfTheWeekAreLocal();
    void busiestText_data();
    void busiestText();
    void damagedLines_data();
    void damagedLines();
    void panelReadsThenFollowsThePolls();
    void windowKeepsItsPlace_data();
    void windowKeepsItsPlace();
    void specialFileIsNotRead_data();
    void specialFileIsNotRead();
};

namespace {

// 2026-12-14T00:00:00Z, a Monday.
constexpr std::int64_t Monday = 1797206400;

// Returns count samples that are step seconds apart, starting at from, each with the given users
// and one game; Every(60, Monday, 3) gives Monday, Monday+60 and Monday+120.
std::vector<ActivitySample> Every(std::int64_t step, std::int64_t from, int count,
                                  std::int32_t users = 10) {
    std::vector<ActivitySample> samples;
    for (int i = 0; i < count; ++i)
        samples.push_back({from + i * step, users, 1});
    return samples;
}

// The columns as text: '-' unknown, '|' a known column that starts a new
// piece of line after a gap, '=' one joined to what was before it.
QString Shape(const std::vector<ActivitySeries::Column>& columns) {
    QString shape;
    for (const auto& c : columns)
        shape += !c.known ? u'-' : c.gapBefore ? u'|' : u'=';
    return shape;
}

} // namespace

void ActivityTest::gaps_data() {
    QTest::addColumn<std::vector<ActivitySample>>("samples");
    QTest::addColumn<QString>("shape");
    // Ten columns of a minute each over [Monday, Monday + 600), gaps over 120 s.
    QTest::newRow("polled every minute") << Every(60, Monday, 10) << "==========";
    // Samples at +0 to +180, then +420 to +540: columns 4 to 6 hold nothing, and the 240 s jump to
    // column 7 exceeds 120 s, so column 7 starts a new piece.
    auto withGap = Every(60, Monday, 4);
    for (const auto& s : Every(60, Monday + 7 * 60, 3))
        withGap.push_back(s);
    QTest::newRow("three minutes missing") << withGap << "====---|==";
    // Samples at +0 to +180, then +300 onward: the 120 s jump does not exceed the limit, so the
    // empty column 4 is bridged and shown as joined.
    auto twoIntervals = Every(60, Monday, 4);
    for (const auto& s : Every(60, Monday + 5 * 60, 5))
        twoIntervals.push_back(s);
    QTest::newRow("exactly two intervals is no gap") << twoIntervals << "==========";
    // Samples every 90 s leave some columns empty, but each jump is under 120 s, so every column
    // counts as joined.
    QTest::newRow("slower than the columns") << Every(90, Monday, 7) << "==========";
    QTest::newRow("none yet") << std::vector<ActivitySample>() << "----------";
    // A single sample at +300 lands in column 5, with nothing before it to join.
    QTest::newRow("one poll") << Every(60, Monday + 300, 1) << "-----|----";
    // A sample before the range joins the first column to it.
    QTest::newRow("from before the range") << Every(60, Monday - 120, 4) << "==--------";
    // The earlier sample is 630 s before the next one, too far to join, so column 0 starts a new
    // piece.
    auto farBefore = Every(60, Monday - 600, 1);
    farBefore.push_back({Monday + 30, 3, 1});
    QTest::newRow("long before the range") << farBefore << "|---------";
}

void ActivityTest::gaps() {
    QFETCH(std::vector<ActivitySample>, samples);
    QFETCH(QString, shape);
    // Ten columns over [Monday, Monday+600), with gaps taken as jumps over 120 s.
    QCOMPARE(Shape(ActivitySeries::Columns(samples, Monday, Monday + 600, 10, 120)), shape);
}

void ActivityTest::hoursOfTheWeekAreLocal() {
    // Monday 00:00 UTC is Monday 05:30 in Kolkata; Sunday 23:00 UTC is Monday
    // 04:30 there, so both fall on Monday in that zone.
    std::vector<ActivitySample> samples{
        {Monday - 3600, 4, 0}, {Monday, 8, 0}, {Monday + 60, 10, 0}, {Monday + 86400, 30, 0}};
    const QTimeZone kolkata(QByteArrayLiteral("Asia/Kolkata"));
    if (!kolkata.isValid())
        QSKIP("this system knows no Asia/Kolkata time zone");
    std::vector<ActivitySeries::Hour> hours;
    // Each local hour is filled from the samples in the Kolkata zone before the week is built.
    ActivitySeries::AddHours(hours, samples.data(), samples.data() + samples.size(), kolkata);
    const ActivitySeries::Week week =
        ActivitySeries::HoursOfWeek(hours, Monday - 7200, Monday + 90000);
    QCOMPARE(week.users[4], 4.0);   // Monday 04:00
    QCOMPARE(week.users[5], 9.0);   // Monday 05:00, two polls
    QCOMPARE(week.users[29], 30.0); // Tuesday 05:00
    QCOMPARE(week.busiest, 29);
    QCOMPARE(int(std::count(week.known.begin(), week.known.end(), true)), 3);
    // The range counts too: Tuesday is left out.
    QCOMPARE(ActivitySeries::HoursOfWeek(hours, Monday - 7200, Monday + 3600).busiest, 5);
}

// Each row gives a locale, an hour of the week counted from Monday 00:00, the average users, and
// the expected text; for example, 5*24+20 is Saturday 20:00.
void ActivityTest::busiestText_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("hour");
    QTest::addColumn<double>("users");
    QTest::addColumn<QString>("text");
    QTest::newRow("British") << "en_GB" << 5 * 24 + 20 << 1240.4
                             << QString::fromUtf8(
                                    "busiest: Saturday 20:00–21:00, 1,240 on average");
    QTest::newRow("American, a 12-hour clock")
        << "en_US" << 6 * 24 + 23 << 7.5
        << QString::fromUtf8("busiest: Sunday 11:00\u202fPM–12:00\u202fAM, 8 on average");
    QTest::newRow("German digits")
        << "de_DE" << 0 << 12345.0
        << QString::fromUtf8("busiest: Montag 00:00–01:00, 12.345 on average");
}

void ActivityTest::busiestText() {
    QFETCH(QString, locale);
    QFETCH(int, hour);
    QFETCH(double, users);
    QFETCH(QString, text);
    ActivitySeries::Week week;
    // Only this one hour is known, so it is the busiest.
    week.known[std::size_t(hour)] = true;
    week.users[std::size_t(hour)] = users;
    week.busiest = hour;
    QString got = ActivitySeries::BusiestText(week, QLocale(locale));
    // Qt's CLDR data differs in the blank before AM and PM between versions.
    got.replace(QChar(0x202f), QChar(0x20));
    text.replace(QChar(0x202f), QChar(0x20));
    QCOMPARE(got, text);
    // A default Week has no known hour, which gives the text for an empty range.
    QCOMPARE(ActivitySeries::BusiestText(ActivitySeries::Week(), QLocale(locale)),
             QStringLiteral("no polls in this range"));
}

// Each row gives the file's bytes, the samples expected, and the damaged lines expected to be
// skipped.
void ActivityTest::damagedLines_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("skipped");
    const QByteArray good = "time,users,games\n2026-12-14T00:00:00Z,5,1\n";
    QTest::newRow("whole") << good + "2026-12-14T00:01:00Z,6,1\n" << 2 << 0;
    QTest::newRow("no header") << QByteArray("2026-12-14T00:00:00Z,5,1\n") << 1 << 0;
    // A second header line counts as a damaged line.
    QTest::newRow("header later") << good + "time,users,games\n" << 1 << 1;
    // The unterminated last line has a missing field, so Finish skips it.
    QTest::newRow("cut short at the end") << good + "2026-12-14T00:01:00Z,6" << 1 << 1;
    QTest::newRow("cut short inside") << good + "2026-12-14T00:0\n2026-12-14T00:02:00Z,6,1\n"
                                      << 2 << 1;
    // The line earlier than the one before it is skipped, while the later line after it is kept.
    QTest::newRow("time going backwards")
        << good + "2026-12-13T23:59:00Z,6,1\n2026-12-14T00:02:00Z,7,1\n"
        << 2 << 1;
    // A repeated second is not a step back; both lines are kept.
    QTest::newRow("same second twice") << good + "2026-12-14T00:00:00Z,6,1\n" << 2 << 0;
    // The explicit length of 7 keeps the NUL byte in the data.
    QTest::newRow("garbage") << good + QByteArray("\x00\xff\xfe zz\n", 7) << 1 << 1;
    // A 2 MiB line counts as one skip, and the line after it is still read.
    QTest::newRow("one huge line")
        << good + QByteArray(1 << 21, 'x') + "\n2026-12-14T00:02:00Z,6,1\n"
        << 2 << 1;
    QTest::newRow("CR LF") << QByteArray("time,users,games\r\n2026-12-14T00:00:00Z,5,1\r\n") << 1
                           << 0;
    QTest::newRow("empty") << QByteArray() << 0 << 0;
}

void ActivityTest::damagedLines() {
    QFETCH(QByteArray, file);
    QFETCH(int, samples);
    QFETCH(int, skipped);
    // Fed whole and a byte at a time: a slice can end anywhere in a line.
    for (std::size_t step : {std::size_t(1) << 30, std::size_t(1)}) {
        ActivityReader::Parser parser;
        ActivityReader::Batch batch;
        for (std::size_t at = 0; at < std::size_t(file.size()); at += step)
            parser.Feed(file.constData() + at, std::min(step, std::size_t(file.size()) - at),
                        batch);
        parser.Finish(batch);
        QCOMPARE(int(batch.samples.size()), samples);
        QCOMPARE(int(batch.skipped), skipped);
    }
}

void ActivityTest::panelReadsThenFollowsThePolls() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("activity.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("time,users,games\n");
    // Writes 20000 polls a minute apart, with users cycling from 100 to 106, followed by one
    // damaged line.
    for (int i = 0; i < 20000; ++i)
        file.write(kevrola::ActivityLine({Monday + i * 60, 100 + i % 7, 3}).c_str());
    file.write("garbage\n");
    file.close();

    ActivityPanel tab(path, std::chrono::seconds(60));
    // Fixes the panel's clock at the minute after the file's last poll.
    tab.SetNow([] { return Monday + 20000 * 60; });
    QSignalSpy read(&tab, &ActivityPanel::read);
    // Polls of this run: one the file already holds, one after it.
    tab.Add({Monday + 19999 * 60, 106, 3});
    tab.Add({Monday + 20000 * 60, 200, 4});
    // The panel emits read once the file is read and the polls that came meanwhile are merged.
    QVERIFY(read.wait(5000));
    QCOMPARE(tab.Samples().size(), std::size_t(20001));
    QCOMPARE(tab.Samples().back().users, 200);
    QCOMPARE(tab.Skipped(), qint64(1));
    QVERIFY2(tab.Note()->text().contains(QLatin1String("damaged lines skipped: 1")),
             qPrintable(tab.Note()->text()));
    tab.Add({Monday + 20001 * 60, 201, 4});
    // A time before the last sample is dropped, so only minute 20001 is added, giving 20002.
    tab.Add({Monday + 20000 * 60, 1, 1}); // the clock set back
    QCOMPARE(tab.Samples().size(), std::size_t(20002));
    QVERIFY(!tab.Busiest()->text().isEmpty());
    // The most ever on: the first poll that had them, in local time.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Two polls reach the same maximum; the record keeps the time of the first.
    tab.Add({Monday + 20002 * 60, 1581, 4});
    tab.Add({Monday + 20003 * 60, 1581, 4});
    const QDateTime at = QDateTime::fromSecsSinceEpoch(Monday + 20002 * 60).toLocalTime();
    QTRY_COMPARE(tab.Record()->text(), QStringLiteral("most ever: 1.581 users, ") +
                                           at.date().toString(QStringLiteral("dd.MM.yyyy")) + u' ' +
                                           at.time().toString(QStringLiteral("HH:mm")));
    QLocale::setDefault(QLocale::c());
}

// Each row gives the INI section, whether the stored place is used, and the expected size and
// range, as an int.
void ActivityTest::windowKeepsItsPlace_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("asStored"); // else the default, in the screen's middle
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("range");
    QTest::newRow("nothing stored") << QByteArray() << false << QSize(640, 420) << 0;
    QTest::newRow("as it was left")
        << QByteArray("[activity-window]\ngeometry=700x500+50+60\nrange=month\n") << true
        << QSize(700, 500) << int(ActivityPanel::Range::Month);
    // Malformed values fall back to 640x420 in the screen's middle and to the first range.
    QTest::newRow("damaged values")
        << QByteArray("[activity-window]\ngeometry=700x500 at 50\nrange=forever\n") << false
        << QSize(640, 420) << 0;
    // Values with commas are read by QSettings as lists and are refused like other malformed
    // values.
    QTest::newRow("a list where text should be")
        << QByteArray("[activity-window]\ngeometry=700, 500\nrange=week, all\n") << false
        << QSize(640, 420) << 0;
    // A place on no screen is dropped in favour of the default, but the valid range is still used.
    QTest::newRow("off every screen")
        << QByteArray("[activity-window]\ngeometry=700x500+30000+30000\nrange=all\n") << false
        << QSize(640, 420) << int(ActivityPanel::Range::All);
    // The stored position is kept, while the size is raised to the 320x240 minimum.
    QTest::newRow("smaller than it may be")
        << QByteArray("[activity-window]\ngeometry=100x50+50+60\n") << true << QSize(320, 240) << 0;
}

void ActivityTest::windowKeepsItsPlace() {
    QFETCH(QByteArray, stored);
    QFETCH(bool, asStored);
    QFETCH(QSize, size);
    QFETCH(int, range);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("kevrola.ini"));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The General section with a server key checks that saving keeps the user's other settings.
    file.write("[General]\nserver=game.test\n" + stored);
    file.close();
    ActivitySources sources;
    sources.settingsFile = ini;
    {
        ActivityWindow window(sources);
        QCOMPARE(window.size(), size);
        const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(window.pos(), asStored
                                   ? QPoint(50, 60)
                                   : desk.center() - QPoint(size.width() / 2, size.height() / 2));
        QCOMPARE(int(window.Panel()->CurrentRange()), range);
        QCOMPARE(window.minimumSize(), QSize(320, 240));
        // Moved, made larger, another range, closed with Esc.
        window.Open();
        window.resize(800, 600);
        window.move(40, 30);
        window.Panel()->SetRange(ActivityPanel::Range::Week);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Esc must hide the window; the block ends right after, destroying it before the INI file
        // is read back.
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }
    const QSettings settings(ini, QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("activity-window/geometry")).toString(),
             QStringLiteral("800x600+40+30"));
    QCOMPARE(settings.value(QStringLiteral("activity-window/range")).toString(),
             QStringLiteral("week"));
    // The settings are the user's, and stay.
    QCOMPARE(settings.value(QStringLiteral("server")).toString(), QStringLiteral("game.test"));
    // And the next window comes back so.
    ActivityWindow next(sources);
    // A new window built from the same INI file takes the place and range that the last one saved.
    QCOMPARE(QRect(next.pos(), next.size()), QRect(40, 30, 800, 600));
    QCOMPARE(next.Panel()->CurrentRange(), ActivityPanel::Range::Week);
}

// Each row gives the kind of special file and a phrase the reader's error must contain.
void ActivityTest::specialFileIsNotRead_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("says");
#if !defined(Q_OS_WIN)
    // Another process keeps it full: read, it would never end, and the window waits for the
    // reader when it closes.
    QTest::newRow("a FIFO another process fills") << "fifo"
                                                  << "not a regular file";
    QTest::newRow("a link to /dev/zero") << "zero"
                                         << "symbolic link";
#endif
}

void ActivityTest::specialFileIsNotRead() {
#if defined(Q_OS_WIN)
    QSKIP("FIFOs and links are Unix matters");
#else
    QFETCH(QString, kind);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("activity.csv"));
    QProcess writer;
    if (kind == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else {
        // The FIFO gets a writer that never stops, so a reader that read from it would never reach
        // an end.
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        // The path is passed to sh as $0, and yes writes into the FIFO through that redirection.
        writer.start(QStringLiteral("sh"),
                     {QStringLiteral("-c"), QStringLiteral("exec yes > \"$0\""), path});
        QVERIFY(writer.waitForStarted());
    }
    // The callback's writes to error are made under the mutex, and done is atomic, so the test
    // thread may read error once it sees done.
    std::mutex mutex;
    QString error;
    std::atomic<bool> done{false};
    {
        ActivityReader reader(path, QTimeZone::utc(),
                              [&](std::unique_ptr<ActivityReader::Batch> b) {
                                  // Only the final batch, the one marked done, carries the result
                                  // checked here.
                                  if (!b->done)
                                      return;
                                  const std::lock_guard<std::mutex> guard(mutex);
                                  error = b->error;
                                  done = true;
                              });
        reader.Start();
        // Waits up to 5 s for the reader to give up on the file.
        QTRY_VERIFY_WITH_TIMEOUT(done.load(), 5000);
    }
    // The writer is killed only after the reader's block has ended and the reader has been
    // destroyed.
    writer.kill();
    writer.waitForFinished();
    // The error must name the path and say why the file was refused.
    QVERIFY2(error.contains(path) && error.contains(says), qPrintable(error));
#endif
}

// Builds a QApplication and runs every slot, as windows are created here.
QTEST_MAIN(ActivityTest)
#include "ActivityTest.moc"
