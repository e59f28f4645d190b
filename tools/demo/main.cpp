// kevrola-demo-server: a stand-in for the game server, so the monitor can be run and tested
// without one. Listens on the loopback interface only.

#include "demo/RosterGenerator.h"
#include "demo/StatusHttpServer.h"
#include "i18n/Translations.h"
#include "monitor/SignalPipe.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>

namespace kevrola::demo {
// The catalogue's context for the demo server's texts.
struct CommandLine {
    Q_DECLARE_TR_FUNCTIONS(kevrola::demo::CommandLine)
};
} // namespace kevrola::demo

using namespace kevrola::demo;

namespace {

constexpr quint16 DefaultPort = 8155;
constexpr double DefaultPeriodSeconds = 5.0;
constexpr double MinPeriodSeconds = 0.1;
constexpr double MaxPeriodSeconds = 86400.0;

constexpr int ExitRuntimeError = 1;
constexpr int ExitUsage = 2;

struct Options {
    quint16 port = DefaultPort;
    QString file;
    std::optional<std::uint32_t> seed;
    double periodSeconds = DefaultPeriodSeconds;
};

[[noreturn]] void UsageError(const QString& message) {
    std::fprintf(stderr, "kevrola-demo-server: %s\n%s\n", qPrintable(message),
                 qPrintable(CommandLine::tr("Try 'kevrola-demo-server --help'.")));
    std::exit(ExitUsage);
}

Options ParseOptions(const QCoreApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(CommandLine::tr(
        "Serves a game server status file over HTTP/1.0 on 127.0.0.1, at /status/server.dat.\n"
        "Without --file the games and users are made up and change every period."));
    parser.addHelpOption();
    const QCommandLineOption portOption(
        "port",
        CommandLine::tr("TCP port to listen on, 0 for any free one (default %1).").arg(DefaultPort),
        "N");
    const QCommandLineOption fileOption(
        "file",
        CommandLine::tr(
            "Serve this file's current bytes, re-read at every request (404 while missing)."),
        CommandLine::tr("PATH"));
    const QCommandLineOption seedOption(
        "seed", CommandLine::tr("Seed for the made-up roster, 0 to 4294967295 (default: random)."),
        "N");
    const QCommandLineOption periodOption(
        "period",
        CommandLine::tr("Seconds between changes of the made-up roster (default %1).")
            .arg(DefaultPeriodSeconds),
        CommandLine::tr("SECONDS"));
    parser.addOptions({portOption, fileOption, seedOption, periodOption});

    // parse() rather than process(): a usage error must exit with 2, process() would use 1.
    if (!parser.parse(app.arguments())) {
        UsageError(parser.errorText());
    }
    if (parser.isSet("help")) {
        parser.showHelp(0);
    }
    if (!parser.positionalArguments().isEmpty()) {
        UsageError(
            CommandLine::tr("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    }

    Options options;
    bool ok = false;
    if (parser.isSet(portOption)) {
        const QString text = parser.value(portOption);
        const uint port = text.toUInt(&ok);
        if (!ok || port > 65535) {
            UsageError(
                CommandLine::tr("bad --port '%1': expected a number from 0 to 65535").arg(text));
        }
        options.port = static_cast<quint16>(port);
    }
    if (parser.isSet(fileOption)) {
        options.file = parser.value(fileOption);
        if (options.file.isEmpty()) {
            UsageError(CommandLine::tr("bad --file: empty path"));
        }
    }
    if (parser.isSet(seedOption)) {
        const QString text = parser.value(seedOption);
        const qulonglong seed = text.toULongLong(&ok);
        if (!ok || seed > 0xFFFFFFFFull) {
            UsageError(CommandLine::tr("bad --seed '%1': expected a number from 0 to 4294967295")
                           .arg(text));
        }
        options.seed = static_cast<std::uint32_t>(seed);
    }
    if (parser.isSet(periodOption)) {
        const QString text = parser.value(periodOption);
        const double period = text.toDouble(&ok);
        if (!ok || !(period >= MinPeriodSeconds && period <= MaxPeriodSeconds)) {
            UsageError(CommandLine::tr("bad --period '%1': expected seconds from %2 to %3")
                           .arg(text)
                           .arg(MinPeriodSeconds)
                           .arg(MaxPeriodSeconds));
        }
        options.periodSeconds = period;
    }
    return options;
}

std::optional<QByteArray> ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("kevrola-demo-server");
    kevrola::InstallTranslations(app);
    const Options options = ParseOptions(app);

    kevrola::SignalPipe signalPipe;
    if (!signalPipe.Watch({SIGINT, SIGTERM})) {
        std::fprintf(stderr, "kevrola-demo-server: %s: %s\n",
                     qPrintable(CommandLine::tr("cannot watch signals")), std::strerror(errno));
        return ExitRuntimeError;
    }
    QObject::connect(&signalPipe, &kevrola::SignalPipe::caught, &app, &QCoreApplication::quit);

    std::unique_ptr<RosterGenerator> roster;
    QElapsedTimer uptime;
    QTimer stepTimer;
    StatusHttpServer::ContentProvider provider;
    if (!options.file.isEmpty()) {
        provider = [path = options.file] { return ReadFile(path); };
    } else {
        const std::uint32_t seed = options.seed ? *options.seed : std::random_device{}();
        roster = std::make_unique<RosterGenerator>(seed);
        uptime.start();
        provider = [&roster, &uptime]() -> std::optional<QByteArray> {
            return QByteArray::fromStdString(roster->StatusFile(uptime.elapsed() / 1000));
        };
        stepTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&stepTimer, &QTimer::timeout, [&roster] { roster->Step(); });
        stepTimer.start(static_cast<int>(options.periodSeconds * 1000.0 + 0.5));
    }

    StatusHttpServer server(provider);
    if (!server.Listen(options.port)) {
        std::fprintf(stderr, "kevrola-demo-server: %s\n",
                     qPrintable(CommandLine::tr("cannot listen on 127.0.0.1:%1: %2")
                                    .arg(options.port)
                                    .arg(server.ErrorString())));
        return ExitRuntimeError;
    }
    // Read by scripts to learn the port: the same in every language.
    std::printf("listening on 127.0.0.1:%u\n", static_cast<unsigned>(server.Port()));
    std::fflush(stdout);

    return app.exec();
}
