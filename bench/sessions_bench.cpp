// sessions.csv as fifty watched friends leave it over a year, one evening
// session a day each (36,500 lines):
//   - the built `kevrola --sessions NAME` as a user runs it: the CPU of the
//     whole process, beside the floor of `kevrola --version` (the same process
//     doing nothing) and `wc -l` of the file;
//   - the sessions window, from its making until the record is in it and
//     painted: the time and the CPU of the process until then;
//   - the first poll of 1,000,000 users, every one new, 50 of them watched,
//     with and without the sessions record, each in a process of its own:
//     the CPU of the process to the end of that poll, the record's own
//     handler on the monitor's thread, peak resident memory.
//
//   kevrola_sessions_bench KEVROLA                    all of it
//   kevrola_sessions_bench --poll on|off              one first poll
//   kevrola_sessions_bench --window [--grab PNG] [--dark]
//   kevrola_sessions_bench --cli KEVROLA

#include "core/SessionRecord.h"
#include "gui/sessions/SessionsWindow.h"
#include "monitor/Monitor.h"
#include "monitor/Presence.h"
#include "monitor/SessionsFile.h"
#include "monitor/SessionsReader.h"
#include "monitor/WatchFile.h"
#include "support/TestHttpServer.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPalette>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Friends = 50;
constexpr int Days = 365;

double Ms(const timeval& t) {
    return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0;
}

double CpuMs(int who = RUSAGE_SELF) {
    rusage usage{};
    getrusage(who, &usage);
    return Ms(usage.ru_utime) + Ms(usage.ru_stime);
}

double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

QString Friend(int i) {
    return QStringLiteral("friend%1").arg(i, 2, 10, QLatin1Char('0'));
}

// A year ending now: each friend on once every evening, from some time
// between 18:00 and 22:00 UTC for half an hour to three hours.
void WriteRecord(const QString& path) {
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    const std::int64_t firstDay = (now / 86400 - Days) * 86400;
    struct Event {
        std::int64_t time;
        kevrola::SessionMark mark;
        int who;
    };
    std::string text(kevrola::SessionsHeader);
    std::uint32_t seed = 12345;
    auto random = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % std::uint32_t(n));
    };
    for (int day = 0; day < Days; ++day) {
        std::vector<Event> events;
        for (int f = 0; f < Friends; ++f) {
            const std::int64_t start = firstDay + day * 86400 + 18 * 3600 + random(4 * 3600);
            const std::int64_t end = start + 1800 + random(150 * 60);
            events.push_back({start, kevrola::SessionMark::Joined, f});
            events.push_back({end, kevrola::SessionMark::Left, f});
        }
        std::sort(events.begin(), events.end(),
                  [](const Event& a, const Event& b) { return a.time < b.time; });
        for (const Event& e : events)
            text += kevrola::SessionLine(e.time, e.mark, Friend(e.who).toStdString());
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) < 0)
        qFatal("cannot write %s", qPrintable(path));
}

// The CPU of a child process, run to its end, its output discarded: spawned
// and waited for by itself, so that neither the fork of this large process
// nor anything else is counted with it.
double ChildCpuMs(const QString& program, const QStringList& arguments) {
    std::vector<std::string> words{program.toStdString()};
    for (const QString& a : arguments)
        words.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        qFatal("cannot start %s", argv[0]);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("%s failed", argv[0]);
    return Ms(usage.ru_utime) + Ms(usage.ru_stime);
}

int RunCli(const QString& kevrola) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("sessions.csv"));
    WriteRecord(path);
    QElapsedTimer wc;
    wc.start();
    QProcess::execute(QStringLiteral("sh"),
                      {QStringLiteral("-c"), QStringLiteral("wc -l '%1' > /dev/null").arg(path)});
    const double wcMs = double(wc.nsecsElapsed()) / 1e6;
    std::printf("sessions.csv: %d friends over %d days, %lld bytes; wc -l %.1f ms\n", Friends, Days,
                static_cast<long long>(QFile(path).size()), wcMs);
    for (int run = 0; run < 3; ++run) {
        const double before = CpuMs();
        const auto read = kevrola::SessionsReader::Read(path, Friend(7).toStdString());
        std::printf("  the record's reading and the rules alone, in this process: cpu %5.1f ms "
                    "(%zu sessions)\n",
                    CpuMs() - before, read.events.Finish({}).size());
    }
    for (int run = 0; run < 5; ++run) {
        const double version = ChildCpuMs(kevrola, {QStringLiteral("--version")});
        const double week = ChildCpuMs(kevrola, {QStringLiteral("--data-dir"), dir.path(),
                                                 QStringLiteral("--sessions"), Friend(7)});
        const double year = ChildCpuMs(kevrola, {QStringLiteral("--data-dir"), dir.path(),
                                                 QStringLiteral("--sessions"), Friend(7),
                                                 QStringLiteral("--days"), QStringLiteral("365")});
        std::printf("  --sessions, 7 days: cpu %5.1f ms | 365 days: cpu %5.1f ms | floor: "
                    "--version %5.1f ms\n",
                    week, year, version);
    }
    std::fflush(stdout);
    return 0;
}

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

int RunWindow(const QString& grab) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("sessions.csv"));
    WriteRecord(path);
    const double startCpu = CpuMs();
    QElapsedTimer clock;
    clock.start();
    kevrola::SessionsWindow window(Friend(7).toStdString(),
                                   kevrola::SessionsSources{path, nullptr, nullptr, {}});
    window.Open();
    double shownMs = -1;
    double shownCpu = -1;
    QObject::connect(&window, &kevrola::SessionsWindow::loaded, [&] {
        // Painted with what was read, as the user sees it.
        window.repaint();
        shownMs = double(clock.nsecsElapsed()) / 1e6;
        shownCpu = CpuMs() - startCpu;
        QTimer::singleShot(200, [] { QCoreApplication::quit(); });
    });
    QTimer::singleShot(60000, [] { qFatal("the window took longer than a minute"); });
    QCoreApplication::exec();
    if (!grab.isEmpty() && !window.grab().save(grab))
        qFatal("cannot save %s", qPrintable(grab));
    std::printf("sessions window of one friend of %d over %d days: shown %.1f ms (cpu %.1f ms, "
                "the window's own making included) | %d sessions in its table | peak rss %.1f MB\n",
                Friends, Days, shownMs, shownCpu, window.Model()->rowCount(), PeakMiB());
    std::fflush(stdout);
    return 0;
}

int RunPoll(bool record) {
    constexpr long long Users = 1000000;
    QTemporaryDir dir;
    QByteArray body = "bench\r\n[GAMES]\r\n1,2,Arena\r\n[USERS]\r\n";
    for (long long i = 0; i < Users; ++i)
        body += "7,100,Player" + QByteArray::number(i) + "\r\n";
    // Fifty friends, half of them on.
    QByteArray watched;
    for (int f = 0; f < Friends; ++f)
        watched += f % 2 ? "Player" + QByteArray::number(f * 19997) + '\n'
                         : "away" + QByteArray::number(f) + '\n';
    QFile watch(QDir(dir.path()).filePath(QStringLiteral("watch.txt")));
    if (!watch.open(QIODevice::WriteOnly) || watch.write(watched) < 0)
        qFatal("cannot write watch.txt");
    watch.close();

    kevrola::test::TestHttpServer server;
    server.SetRecordRequests(false);
    server.Listen();
    server.SetStatusBody(body);
    body.clear();
    kevrola::MonitorConfig config;
    config.statusUrl = server.Address(QStringLiteral("/status/server.dat"));
    config.folder = kevrola::DataFolder(dir.path());
    config.initialInterval = std::chrono::milliseconds(10);
    config.periodicInterval = std::chrono::milliseconds(600000);
    config.maxStatusBytes = qint64(1) << 30;
    kevrola::Monitor monitor(config);
    kevrola::WatchFile watchFile(dir.path());
    watchFile.Reload();
    kevrola::Presence presence(&monitor, &watchFile);
    QElapsedTimer handler;
    double recordMs = 0;
    QObject::connect(&monitor, &kevrola::Monitor::initialPollCompleted, [&] { handler.start(); });
    std::unique_ptr<kevrola::SessionsFile> sessions;
    if (record)
        sessions = std::make_unique<kevrola::SessionsFile>(&monitor, &watchFile, &presence);
    QObject::connect(&monitor, &kevrola::Monitor::initialPollCompleted, [&] {
        recordMs = double(handler.nsecsElapsed()) / 1e6;
        QCoreApplication::quit();
    });
    QObject::connect(&monitor, &kevrola::Monitor::pollFailed,
                     [](const QString& why) { qFatal("poll failed: %s", qPrintable(why)); });
    const double startCpu = CpuMs();
    monitor.Start();
    QCoreApplication::exec();
    const double cpu = CpuMs() - startCpu;
    std::printf("%9lld users, %d watched | sessions record %-3s | cpu to the end of the first poll "
                "%7.1f ms | the record's own handler %6.2f ms | peak rss %7.1f MB\n",
                Users, Friends, record ? "on" : "off", cpu, recordMs, PeakMiB());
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
    const QCommandLineOption poll(QStringLiteral("poll"), QStringLiteral("on or off"),
                                  QStringLiteral("on|off"));
    const QCommandLineOption window(QStringLiteral("window"), QStringLiteral("the window"));
    const QCommandLineOption cli(QStringLiteral("cli"), QStringLiteral("kevrola --sessions"),
                                 QStringLiteral("KEVROLA"));
    const QCommandLineOption grab(QStringLiteral("grab"), QStringLiteral("picture"),
                                  QStringLiteral("PNG"));
    const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("a dark palette"));
    parser.addOptions({poll, window, cli, grab, dark});
    parser.addPositionalArgument(QStringLiteral("KEVROLA"), QStringLiteral("the built program"));
    parser.process(app);
    if (parser.isSet(dark))
        QApplication::setPalette(DarkPalette());
    if (parser.isSet(poll))
        return RunPoll(parser.value(poll) != QLatin1String("off"));
    if (parser.isSet(window))
        return RunWindow(parser.value(grab));
    if (parser.isSet(cli))
        return RunCli(parser.value(cli));
    if (parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "usage: kevrola_sessions_bench KEVROLA\n");
        return 2;
    }
    const QString self = QCoreApplication::applicationFilePath();
    QProcess::execute(self, {QStringLiteral("--cli"), parser.positionalArguments().first()});
    for (int run = 0; run < 3; ++run)
        QProcess::execute(self, {QStringLiteral("--window")});
    for (int run = 0; run < 3; ++run)
        for (const char* onOff : {"off", "on"})
            QProcess::execute(self, {QStringLiteral("--poll"), QLatin1String(onOff)});
    return 0;
}
