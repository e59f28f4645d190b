#include "app/Options.h"

#include "net/HttpAddress.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace kevrola {

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("kevrola", text);
}

constexpr qint64 DefaultMaxStatusMiB = DefaultMaxStatusBytes / (1024 * 1024);
// The status file is read into memory whole: a limit beyond this protects nothing.
constexpr qint64 MaxStatusMiB = 4096;

template <typename T> std::optional<T> Fail(QString* error, const QString& why) {
    if (error)
        *error = why;
    return std::nullopt;
}

} // namespace

std::optional<QString> StatusUrlFor(const QString& server, QString* error) {
    // The client reads the result with the same rules, so what passes here cannot fail there as
    // a bad address.
    QString why;
    std::optional<net::HttpAddress> address = net::HttpAddress::ParseServer(server, &why);
    if (!address)
        return Fail<QString>(
            error, Tr("Bad value for --server: %1; expected %2").arg(why, net::ServerForms()));
    address->path = QLatin1String(StatusPath);
    return address->ToString();
}

std::optional<Options> ParseOptions(const QStringList& arguments, const QString& defaultServer,
                                    QString* error) {
    Options options;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        Tr("Watches a game server's status file and logs who comes and goes."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption server(
        QStringLiteral("server"),
        Tr("Status server: %1 (default %2).").arg(net::ServerForms(), defaultServer),
        Tr("HOST[:PORT]"), defaultServer);
    const QCommandLineOption interval(QStringLiteral("interval"),
                                      Tr("Seconds between two polls (default 60)."), Tr("SECONDS"),
                                      QStringLiteral("60"));
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        Tr("Folder for server.dat and log.txt (default: the program's folder)."), Tr("DIR"));
    const QCommandLineOption console(QStringLiteral("console"),
                                     Tr("Run without windows or tray icon; print the history."));
    const QCommandLineOption maxStatusSize(
        QStringLiteral("max-status-size"),
        Tr("Largest status file to download, in MiB (default %1).").arg(DefaultMaxStatusMiB),
        Tr("MIB"), QString::number(DefaultMaxStatusMiB));
    parser.addOptions({server, interval, dataDir, console, maxStatusSize});

    if (!parser.parse(arguments))
        return Fail<Options>(error, parser.errorText());
    options.help = parser.isSet(help);
    options.version = parser.isSet(version);
    // Without an application object yet, Qt cannot name the program itself.
    options.helpText = parser.helpText().replace(
        QLatin1String("<executable_name>"),
        arguments.isEmpty() ? QStringLiteral("kevrola") : QFileInfo(arguments.first()).fileName());
    if (!parser.positionalArguments().isEmpty())
        return Fail<Options>(
            error, Tr("Unexpected argument: %1").arg(parser.positionalArguments().constFirst()));
    const std::optional<QString> url = StatusUrlFor(parser.value(server), error);
    if (!url)
        return std::nullopt;
    options.config.statusUrl = *url;

    bool ok = false;
    const int seconds = parser.value(interval).toInt(&ok);
    if (!ok || seconds < 1 || seconds > 24 * 3600)
        return Fail<Options>(error,
                             Tr("Bad value for --interval: \"%1\" (expected 1 to 86400 seconds)")
                                 .arg(parser.value(interval)));
    options.config.periodicInterval = std::chrono::seconds(seconds);
    const qint64 mib = parser.value(maxStatusSize).toLongLong(&ok);
    if (!ok || mib < 1 || mib > MaxStatusMiB)
        return Fail<Options>(error, Tr("Bad value for --max-status-size: \"%1\" (expected 1 to %2 "
                                       "MiB)")
                                        .arg(parser.value(maxStatusSize))
                                        .arg(MaxStatusMiB));
    options.config.maxStatusBytes = mib * 1024 * 1024;
    options.dataDir = parser.value(dataDir);
    if (parser.isSet(dataDir) && options.dataDir.isEmpty())
        return Fail<Options>(error, Tr("Bad value for --data-dir: the folder is empty"));
    options.console = parser.isSet(console);
    return options;
}

} // namespace kevrola
