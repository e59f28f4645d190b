// Starts the desktop program's main form against a status server on 127.0.0.1
// with a large "log.txt" in its folder, and reports for the History tab:
//  - how long after the statistics window is made the log's last line can be
//    reached (the index of the log is complete);
//  - the CPU the process used until then;
//  - the longest stall of the event loop over the whole run;
//  - resident memory once settled, above that of the same run with an empty
//    log (the idle program's own);
//  - how soon a search of the History tab shows its first results, for a name
//    of the latest lines and for one only the oldest line has, and how long
//    the whole search takes.
// Beside them, the floor: `wc -l` of the same file.
//
// Without arguments it runs itself once per case, so each process's memory is
// its own:
//   kevrola_history_bench                          the table
//   kevrola_history_bench --lines N [--open]       one case, one result line
// --open shows the window on its History tab as soon as it exists, while the
// log is still being indexed, so drawing the growing tab is paid for too.

#include "gui/statistics/Unit2.h"
#include "gui/tray/Unit1.h"
#include "support/TestHttpServer.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

using kevrola::Form2;
using kevrola::TForm1;

// Only the oldest line holds this name.
constexpr const char* OldestName = "FirstOfAll";
// The latest lines hold this one (Player4242 and Player42420 to 42429 in each
// 100,000 lines).
constexpr const char* RecentName = "player4242";

// A line as the change log writes it: about 45 bytes with its CR LF.
void WriteLog(const QString& path, long long lines) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    static const char* const events[] = {
        "] New user:", "] Delete user:", "] New game:", "] Delete game:"};
    QByteArray block;
    for (long long i = 0; i < lines; ++i) {
        block += "03/14/2024[12:";
        block += QByteArray::number(10 + i % 50);
        block += ':';
        block += QByteArray::number(10 + i % 49);
        block += events[i % 4];
        if (i == 0) {
            block += OldestName;
        } else {
            block += "Player";
            block += QByteArray::number(i % 100000);
        }
        block += "\r\n";
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block);
}

// CPU time of the process, all its threads, which a busy machine does not
// inflate the way it does wall-clock time.
double CpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1000.0 +
           (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1000.0;
}

double StatusMiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toDouble() /
                   1024.0;
    return -1;
}

// The floor: reading the file and counting its lines, as `wc -l` does.
double WcMs(const QString& path) {
    QElapsedTimer clock;
    clock.start();
    QProcess wc;
    wc.start(QStringLiteral("wc"), {QStringLiteral("-l"), path});
    wc.waitForFinished(-1);
    return double(clock.nsecsElapsed()) / 1e6;
}

struct Search {
    double first = -1; // ms to the first result
    double done = -1;  // ms to the end of the search
};

int RunCase(long long lines, bool open) {
    QTemporaryDir dir;
    const QString logPath = QDir(dir.path()).filePath(QStringLiteral("log.txt"));
    WriteLog(logPath, lines);
    const double megabytes = double(QFile(logPath).size()) / (1024.0 * 1024.0);
    const double wc = lines > 0 ? WcMs(logPath) : 0;

    kevrola::test::TestHttpServer server;
    server.Listen();
    server.SetStatusBody("bench\r\n[GAMES]\r\n1,2,Arena\r\n[USERS]\r\n1,Ann\r\n2,Bob\r\n");

    kevrola::MonitorConfig config;
    config.statusUrl = server.Address(QStringLiteral("/status/server.dat"));
    config.folder = kevrola::DataFolder(dir.path());
    config.initialInterval = std::chrono::milliseconds(1000);
    config.periodicInterval = std::chrono::milliseconds(600000);

    QElapsedTimer sinceStart;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    qint64 longestGapAt = 0;
    QTimer watchdog;
    watchdog.setInterval(5);
    watchdog.setTimerType(Qt::PreciseTimer);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        const qint64 now = sinceStart.nsecsElapsed();
        if (now - lastTick > longestGap) {
            longestGap = now - lastTick;
            longestGapAt = now / 1000000;
        }
        lastTick = now;
    });

    kevrola::DesktopSeams seams;
    seams.exit = [](int code) { qFatal("the program ended with exit code %d", code); };
    seams.message = [](const kevrola::MessageRequest& request) {
        qFatal("unexpected message: %s", qPrintable(request.text));
    };
    // The History tab is measured, not the tray. The offscreen platform has
    // none, and a run that outlasts the grace period would end in the box
    // that says so.
    seams.trayAvailable = [](bool) { return true; };

    double windowAt = -1;
    double reachableAt = -1;
    double reachableCpu = -1;
    double settledRss = -1;
    Search recent;
    Search oldest;
    bool polled = false;
    QElapsedTimer searchClock;

    const double startCpu = CpuMs();
    sinceStart.start();
    watchdog.start();
    TForm1 form1(config, seams);
    QObject::connect(form1.Monitor1, &kevrola::Monitor::initialPollCompleted,
                     [&] { polled = true; });

    // Searches the History tab for `needle`, then calls `then`.
    std::function<void(const char*, Search*, std::function<void()>)> find =
        [&](const char* needle, Search* result, std::function<void()> then) {
            kevrola::FindBar* bar = Form2->Finder(Form2->Memo1);
            bar->Open();
            searchClock.start();
            bar->Edit()->setText(QLatin1String(needle));
            auto* filter = bar->Filter();
            auto check = std::make_shared<QMetaObject::Connection>();
            *check = QObject::connect(filter, &kevrola::FilteredLines::progress, [=, &searchClock] {
                const double ms = double(searchClock.nsecsElapsed()) / 1e6;
                if (result->first < 0 && filter->Count() > 0)
                    result->first = ms;
                if (!filter->Searching()) {
                    result->done = ms;
                    QObject::disconnect(*check);
                    bar->Close();
                    QTimer::singleShot(0, then);
                }
            });
        };

    auto settle = [&] {
        // Resident memory once the tab has drawn its end and the heap has
        // calmed, then the searches.
        QTimer::singleShot(500, [&] {
            if (!polled)
                qFatal("no initial poll");
            settledRss = StatusMiB("VmRSS:");
            if (lines == 0) {
                QCoreApplication::quit();
                return;
            }
            find(RecentName, &recent,
                 [&] { find(OldestName, &oldest, [] { QCoreApplication::quit(); }); });
        });
    };

    QObject::connect(form1.Monitor1, &kevrola::Monitor::startupFinished, [&] {
        // Runs after the form's own handler, so the window exists.
        windowAt = double(sinceStart.nsecsElapsed()) / 1e6;
        if (open) {
            form1.OpenClick();
            Form2->PageControl1->setCurrentIndex(2);
        }
        auto reached = [&] {
            reachableAt = double(sinceStart.nsecsElapsed()) / 1e6;
            reachableCpu = CpuMs() - startCpu;
            if (Form2->Memo1->LineCount() < lines + 1)
                qFatal("the History tab holds %lld lines of %lld",
                       static_cast<long long>(Form2->Memo1->LineCount() - 1), lines);
            // The initial poll, a second after start, comes first.
            QTimer::singleShot(1500, settle);
        };
        if (Form2->HistorySource->Indexed())
            reached();
        else
            QObject::connect(Form2->HistorySource, &kevrola::HistoryLines::indexed, reached);
    });
    QTimer::singleShot(120000, [] { qFatal("the history took longer than two minutes"); });
    QCoreApplication::exec();
    watchdog.stop();

    std::printf(
        "%9lld %6.1f MB %-6s | reachable %6.1f ms (cpu %6.1f ms) | stall %5.1f ms (at %6lld "
        "ms) | rss %6.1f MB, index %5.1f MB | find %6.1f / %6.1f ms, oldest %6.1f / %6.1f ms "
        "| wc -l %6.1f ms\n",
        lines, megabytes, open ? "shown" : "hidden", reachableAt - windowAt, reachableCpu,
        std::max(0.0, double(longestGap) / 1e6 - 5.0), longestGapAt, settledRss,
        double(Form2->HistorySource->IndexBytes()) / (1024.0 * 1024.0), recent.first, recent.done,
        oldest.first, oldest.done, wc);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    const QCommandLineOption linesOption(QStringLiteral("lines"),
                                         QStringLiteral("Lines in the log (one case)."),
                                         QStringLiteral("N"));
    const QCommandLineOption openOption(QStringLiteral("open"),
                                        QStringLiteral("Show the History tab at once."));
    parser.addOption(linesOption);
    parser.addOption(openOption);
    parser.addHelpOption();
    parser.process(app);

    if (parser.isSet(linesOption))
        return RunCase(parser.value(linesOption).toLongLong(), parser.isSet(openOption));

    std::printf("reachable: from the window's creation to the log's last line in the index\n"
                "stall: the longest gap between two ticks of a 5 ms timer, less 5 ms\n"
                "rss: resident once settled; the lines of 0 are the idle program's own\n"
                "find: first results / whole search, for a name of the latest lines and for "
                "one of the oldest line only\n");
    std::fflush(stdout);
    int status = 0;
    for (const char* lines : {"0", "100000", "1000000"}) {
        for (bool open : {false, true}) {
            QStringList args{QStringLiteral("--lines"), QString::fromLatin1(lines)};
            if (open)
                args << QStringLiteral("--open");
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(), args);
            child.waitForFinished(-1);
            status |= child.exitCode();
        }
    }
    return status;
}
