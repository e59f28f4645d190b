// The Activity tab on a large "activity.csv": how long until the whole file
// is in the chart, the CPU until then, the longest stall of the event loop,
// and the peak resident memory above the same run with an empty file. The
// floor beside them: `wc -l` of the same file.
//
//   kevrola_activity_bench                       1,000,000 lines and none
//   kevrola_activity_bench --lines N [--grab PNG] [--view week]
// --grab saves a picture of the window on its Activity tab once it is read.

#include "gui/activity/ActivityTab.h"
#include "gui/statistics/Unit2.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// The window's thread CPU for each event it handles, outermost only: on a
// busy machine the wall-clock stall also counts the time the thread waited
// for a core, this does not.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_++ > 0) {
            const bool done = QApplication::notify(receiver, event);
            --depth_;
            return done;
        }
        const double start = ThreadCpuMs();
        const bool done = QApplication::notify(receiver, event);
        longest = std::max(longest, ThreadCpuMs() - start);
        --depth_;
        return done;
    }
    double longest = 0;

private:
    int depth_ = 0;
};

// One poll a minute, ending now, with a week's rhythm: busy evenings and
// weekends, and a gap where no monitor ran.
void WriteActivity(const QString& path, long long lines) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    std::string block(kevrola::ActivityHeader);
    for (long long i = 0; i < lines; ++i) {
        const std::int64_t t = now - (lines - i) * 60;
        if (i % 5000 > 4900)
            continue; // the monitor was not running
        const QDateTime local = QDateTime::fromSecsSinceEpoch(t);
        const double hour = local.time().hour() + local.time().minute() / 60.0;
        const bool weekend = local.date().dayOfWeek() >= 6;
        const double evening = std::exp(-std::pow((hour - 20.5) / 3.0, 2));
        const int users = int(300 + 900 * evening * (weekend ? 1.4 : 1.0) + (i * 7919) % 60);
        block += kevrola::ActivityLine({t, users, users / 25 + int(i % 3)});
        if (block.size() > (1 << 20)) {
            file.write(block.data(), qint64(block.size()));
            block.clear();
        }
    }
    file.write(block.data(), qint64(block.size()));
}

double CpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1000.0 +
           (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1000.0;
}

double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

double WcMs(const QString& path) {
    QElapsedTimer clock;
    clock.start();
    QProcess wc;
    wc.start(QStringLiteral("wc"), {QStringLiteral("-l"), path});
    wc.waitForFinished(-1);
    return double(clock.nsecsElapsed()) / 1e6;
}

int RunCase(long long lines, const QString& grab, bool week) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("activity.csv"));
    WriteActivity(path, lines);
    const double megabytes = double(QFile(path).size()) / (1024.0 * 1024.0);
    const double wc = WcMs(path);

    QElapsedTimer sinceStart;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer watchdog;
    watchdog.setInterval(2);
    watchdog.setTimerType(Qt::PreciseTimer);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        const qint64 now = sinceStart.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });

    // The window as the program shows it, without a monitor behind it.
    kevrola::TForm2 form2{kevrola::StatisticsSources{}};
    delete form2.Activity1;
    // The window's own first showing is not the tab's to pay for.
    form2.show();
    form2.PageControl1->setCurrentIndex(3);
    QCoreApplication::processEvents();
    const double startCpu = CpuMs();
    static_cast<TimedApplication*>(QCoreApplication::instance())->longest = 0;
    sinceStart.start();
    watchdog.start();
    auto* tab = new kevrola::ActivityTab(path, std::chrono::seconds(60), form2.TabSheet4);
    form2.Activity1 = tab;
    tab->setGeometry(form2.TabSheet4->rect());
    tab->SetRange(kevrola::ActivityTab::Range::Week);
    if (week)
        tab->ViewBox()->setCurrentIndex(1);
    tab->show();
    double readAt = -1;
    double readCpu = -1;
    QObject::connect(tab, &kevrola::ActivityTab::read, [&] {
        readAt = double(sinceStart.nsecsElapsed()) / 1e6;
        readCpu = CpuMs() - startCpu;
        QTimer::singleShot(300, [] { QCoreApplication::quit(); });
    });
    QTimer::singleShot(60000, [] { qFatal("reading took longer than a minute"); });
    QCoreApplication::exec();
    watchdog.stop();
    if (!grab.isEmpty() && !form2.grab().save(grab))
        qFatal("cannot save %s", qPrintable(grab));
    std::printf("%9lld lines %5.1f MB | read %6.1f ms (cpu %6.1f ms) | stall %5.1f ms, longest "
                "event %5.1f ms cpu | peak rss %6.1f MB | skipped %lld | wc -l %5.1f ms\n",
                lines, megabytes, readAt, readCpu, std::max(0.0, double(longestGap) / 1e6 - 2.0),
                static_cast<TimedApplication*>(QCoreApplication::instance())->longest, PeakMiB(),
                static_cast<long long>(tab->Skipped()), wc);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QCommandLineParser parser;
    const QCommandLineOption lines(QStringLiteral("lines"), QStringLiteral("lines"),
                                   QStringLiteral("N"));
    const QCommandLineOption grab(QStringLiteral("grab"), QStringLiteral("picture"),
                                  QStringLiteral("PNG"));
    const QCommandLineOption view(QStringLiteral("view"), QStringLiteral("line or week"),
                                  QStringLiteral("VIEW"));
    parser.addOptions({lines, grab, view});
    parser.process(app);
    if (parser.isSet(lines))
        return RunCase(parser.value(lines).toLongLong(), parser.value(grab),
                       parser.value(view) == QLatin1String("week"));
    // Each case in a process of its own, so that each peak is its own.
    std::printf("floor: wc -l; the empty file is the idle window's own memory\n");
    std::fflush(stdout);
    for (const char* n : {"0", "1000000"})
        QProcess::execute(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--lines"), QLatin1String(n)});
    return 0;
}
