// Starts the desktop program's main form against a status server on 127.0.0.1
// with a large "log.txt" in its folder, and reports how soon the tray icon
// appears, how long the History tab takes to hold the whole log, the longest
// stall of the event loop meanwhile and the peak memory of the process.
//
// Without arguments it runs itself once per case, so each peak is its own:
//   kevrola_history_bench                       the table
//   kevrola_history_bench --lines N [--open-at MS]   one case, one result line
// --open-at opens the window on its Users tab that long after start, while the
// log is still loading, and turns to the History tab half a second later, so
// showing and painting the growing tab are paid for too.

#include "gui/Unit1.h"
#include "gui/Unit2.h"
#include "support/TestHttpServer.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

using kevrola::Form2;
using kevrola::TForm1;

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
        block += "Player";
        block += QByteArray::number(i % 100000);
        block += "\r\n";
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block);
}

// CPU time of the process, which a busy machine does not inflate the way it
// does wall-clock time.
qint64 CpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

long PeakKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

int RunCase(long long lines, int openAt) {
    QTemporaryDir dir;
    const QString logPath = QDir(dir.path()).filePath(QStringLiteral("log.txt"));
    WriteLog(logPath, lines);
    const double megabytes = double(QFile(logPath).size()) / (1024.0 * 1024.0);

    kevrola::test::TestHttpServer server;
    server.Listen();
    server.SetStatusBody("bench\r\n[GAMES]\r\n1,2,Arena\r\n[USERS]\r\n1,Ann\r\n2,Bob\r\n");

    kevrola::MonitorConfig config;
    config.statusUrl = server.Address(QStringLiteral("/status/server.dat"));
    config.appDir = dir.path();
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

    qint64 trayAt = -1;
    qint64 loadedAt = -1;
    qint64 loadedCpu = -1;
    kevrola::DesktopSeams seams;
    seams.exit = [](int code) { qFatal("the program ended with exit code %d", code); };
    seams.message = [](const kevrola::MessageRequest& request) {
        qFatal("unexpected message: %s", qPrintable(request.text));
    };

    const qint64 startCpu = CpuMs();
    sinceStart.start();
    watchdog.start();
    TForm1 form1(config, seams);
    QObject::connect(form1.Monitor1, &kevrola::Monitor::initialPollCompleted, [&] {
        trayAt = sinceStart.elapsed();
        if (loadedAt >= 0)
            QCoreApplication::quit();
    });
    if (openAt >= 0) {
        QTimer::singleShot(openAt, [&form1] { form1.OpenClick(); });
        QTimer::singleShot(openAt + 500, [] { Form2->PageControl1->setCurrentIndex(2); });
    }
    QObject::connect(form1.Monitor1, &kevrola::Monitor::startupFinished, [&] {
        // Runs after the form's own handler, so the window exists.
        QObject::connect(Form2->PendingLines, &kevrola::HistoryFeed::logLoaded, [&] {
            loadedAt = sinceStart.elapsed();
            loadedCpu = CpuMs() - startCpu;
            if (trayAt >= 0)
                QCoreApplication::quit();
        });
    });
    QTimer::singleShot(120000, [] { qFatal("the history took longer than two minutes"); });
    QCoreApplication::exec();
    watchdog.stop();

    // The designed empty line, the log, and the lines of the initial poll if
    // they came before the log was done.
    const int blocks = Form2->Memo1->document()->blockCount();
    if (blocks < lines + 1)
        qFatal("the History tab holds %d lines of %lld", blocks - 1, lines);
    std::printf("%9lld lines %5.1f MB %-6s | tray %5lld ms | loaded %5lld ms (cpu %5lld ms) | "
                "longest stall %5.1f ms (at %5lld ms) | peak %6.1f MB\n",
                lines, megabytes, openAt >= 0 ? "opened" : "hidden", trayAt, loadedAt, loadedCpu,
                std::max<double>(0.0, double(longestGap) / 1e6 - 5.0), longestGapAt,
                PeakKiB() / 1024.0);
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
    const QCommandLineOption openOption(
        QStringLiteral("open-at"),
        QStringLiteral("Open the window MS after start, the History tab 500 ms later."),
        QStringLiteral("MS"));
    parser.addOption(linesOption);
    parser.addOption(openOption);
    parser.addHelpOption();
    parser.process(app);

    if (parser.isSet(linesOption))
        return RunCase(parser.value(linesOption).toLongLong(),
                       parser.isSet(openOption) ? parser.value(openOption).toInt() : -1);

    // "stall" is the longest gap between two ticks of a 5 ms timer, less 5 ms.
    int status = 0;
    for (const char* lines : {"100000", "1000000"}) {
        for (bool open : {false, true}) {
            QStringList args{QStringLiteral("--lines"), QString::fromLatin1(lines)};
            if (open)
                args << QStringLiteral("--open-at") << QStringLiteral("1500");
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(), args);
            child.waitForFinished(-1);
            status |= child.exitCode();
        }
    }
    return status;
}
