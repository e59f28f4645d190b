// The first poll of a large roster, every user new, with and without the
// online-since record: the CPU of the whole process from start to the end of
// that poll, the time the record itself took on the monitor's thread, and
// the peak resident memory. Each case runs in a process of its own.
//
//   kevrola_presence_bench                        1,000,000 users, both cases, three runs each
//   kevrola_presence_bench --users N --record on|off

#include "monitor/Monitor.h"
#include "monitor/Presence.h"
#include "monitor/WatchFile.h"
#include "support/TestHttpServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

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

int RunCase(long long users, bool record) {
    QTemporaryDir dir;
    QByteArray body = "bench\r\n[GAMES]\r\n1,2,Arena\r\n[USERS]\r\n";
    for (long long i = 0; i < users; ++i)
        body += "7,100,Player" + QByteArray::number(i) + "\r\n";
    // A watch list as a player keeps one: a few friends, one of them on.
    QFile watch(QDir(dir.path()).filePath(QStringLiteral("watch.txt")));
    if (!watch.open(QIODevice::WriteOnly) || watch.write("Player42\nanna\nbob\n") < 0)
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

    QElapsedTimer handler;
    double recordMs = 0;
    QObject::connect(&monitor, &kevrola::Monitor::initialPollCompleted, [&] { handler.start(); });
    kevrola::WatchFile watchFile(dir.path());
    watchFile.Reload();
    std::unique_ptr<kevrola::Presence> presence;
    if (record)
        presence = std::make_unique<kevrola::Presence>(&monitor, &watchFile);
    QObject::connect(&monitor, &kevrola::Monitor::initialPollCompleted, [&] {
        recordMs = double(handler.nsecsElapsed()) / 1e6;
        QCoreApplication::quit();
    });
    QObject::connect(&monitor, &kevrola::Monitor::pollFailed,
                     [](const QString& why) { qFatal("poll failed: %s", qPrintable(why)); });
    const double startCpu = CpuMs();
    monitor.Start();
    QCoreApplication::exec();
    std::printf("%9lld users | record %-3s | cpu to the end of the first poll %7.1f ms | the "
                "record's own handler %6.2f ms | peak rss %7.1f MB\n",
                users, record ? "on" : "off", CpuMs() - startCpu, recordMs, PeakMiB());
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption users(QStringLiteral("users"), QStringLiteral("users"),
                                   QStringLiteral("N"));
    const QCommandLineOption record(QStringLiteral("record"), QStringLiteral("on or off"),
                                    QStringLiteral("on|off"));
    parser.addOptions({users, record});
    parser.process(app);
    if (parser.isSet(users))
        return RunCase(parser.value(users).toLongLong(),
                       parser.value(record) != QLatin1String("off"));
    for (int run = 0; run < 3; ++run)
        for (const char* onOff : {"off", "on"})
            QProcess::execute(QCoreApplication::applicationFilePath(),
                              {QStringLiteral("--users"), QStringLiteral("1000000"),
                               QStringLiteral("--record"), QLatin1String(onOff)});
    return 0;
}
