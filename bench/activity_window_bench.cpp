// The Activity window on a large "activity.csv": how long from its opening
// until the whole file is in the chart, the CPU until then, the longest stall
// of the event loop, and the peak resident memory above the same run with an
// empty file. The floor beside them: `wc -l` of the same file.
//
//   kevrola_activity_bench                       1,000,000 lines and none
//   kevrola_activity_bench --lines N [--grab PNG] [--view week] [--dark]
// --grab saves a picture of the window once it is read; --dark draws it with a
// dark palette, as on a desktop with a dark colour scheme.

#include "gui/activity/ActivityWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPalette>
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

// A dark colour scheme as desktops give it: light text on dark grey.
QPalette DarkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(45, 45, 48));
    p.setColor(QPalette::WindowText, QColor(230, 230, 230));
    p.setColor(QPalette::Base, QColor(30, 30, 32));
    p.setColor(QPalette::AlternateBase, QColor(45, 45, 48));
    p.setColor(QPalette::Text, QColor(230, 230, 230));
    p.setColor(QPalette::Button, QColor(55, 55, 58));
    p.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    p.setColor(QPalette::Mid, QColor(80, 80, 84));
    p.setColor(QPalette::Highlight, QColor(61, 174, 233));
    p.setColor(QPalette::HighlightedText, QColor(20, 20, 20));
    return p;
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

    // The window as the program opens it, without a monitor behind it.
    const double startCpu = CpuMs();
    static_cast<TimedApplication*>(QCoreApplication::instance())->longest = 0;
    sinceStart.start();
    watchdog.start();
    kevrola::ActivitySources sources;
    sources.activityFile = path;
    kevrola::ActivityWindow window(sources);
    kevrola::ActivityPanel* panel = window.Panel();
    panel->SetRange(kevrola::ActivityPanel::Range::Week);
    if (week)
        panel->ViewBox()->setCurrentIndex(1);
    window.Open();
    double readAt = -1;
    double readCpu = -1;
    QObject::connect(panel, &kevrola::ActivityPanel::read, [&] {
        readAt = double(sinceStart.nsecsElapsed()) / 1e6;
        readCpu = CpuMs() - startCpu;
        QTimer::singleShot(300, [] { QCoreApplication::quit(); });
    });
    QTimer::singleShot(60000, [] { qFatal("reading took longer than a minute"); });
    QCoreApplication::exec();
    watchdog.stop();
    if (!grab.isEmpty() && !window.grab().save(grab))
        qFatal("cannot save %s", qPrintable(grab));
    std::printf("%9lld lines %5.1f MB | read %6.1f ms (cpu %6.1f ms) | stall %5.1f ms, longest "
                "event %5.1f ms cpu | peak rss %6.1f MB | skipped %lld | wc -l %5.1f ms\n",
                lines, megabytes, readAt, readCpu, std::max(0.0, double(longestGap) / 1e6 - 2.0),
                static_cast<TimedApplication*>(QCoreApplication::instance())->longest, PeakMiB(),
                static_cast<long long>(panel->Skipped()), wc);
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
    const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("a dark palette"));
    parser.addOptions({lines, grab, view, dark});
    parser.process(app);
    if (parser.isSet(dark))
        QApplication::setPalette(DarkPalette());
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
