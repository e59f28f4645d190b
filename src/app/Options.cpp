#include "app/Options.h"

#include "app/Autostart.h"
#include "app/Settings.h"
#include "core/QuietHours.h"
#include "core/TrayLook.h"
#include "core/WatchList.h"
#include "net/HttpAddress.h"
#include "net/ProxyChoice.h"
#include "net/TlsFailure.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <functional>
#include <vector>

namespace kevrola {

namespace {

// The catalogue's context for the command line's texts.
struct CommandLine {
    Q_DECLARE_TR_FUNCTIONS(kevrola::CommandLine)
};

constexpr qint64 DefaultMaxStatusMiB = DefaultMaxStatusBytes / (1024 * 1024);
// The status file is read into memory whole: a limit beyond this protects nothing.
constexpr qint64 MaxStatusMiB = 4096;
// A day of one-minute polls: longer than any reconnect a user would wait out.
constexpr int MaxSettlePolls = 1440;

template <typename T> std::optional<T> Fail(QString* error, const QString& why) {
    if (error)
        *error = why;
    return std::nullopt;
}

// The status file's address on a server as the user gives it; none, with what
// is wrong in `why`, for text the client could not read as a server.
std::optional<QString> StatusUrl(const QString& server, QString* why) {
    // The client reads the result with the same rules, so what passes here cannot fail there as
    // a bad address.
    std::optional<net::HttpAddress> address = net::HttpAddress::ParseServer(server, why);
    if (!address)
        return std::nullopt;
    address->path = QLatin1String(StatusPath);
    return address->ToString();
}

// One option that a settings file can hold: its default, and how a value sets
// the run's options. Apply returns what is wrong with a bad value ("expected
// ..."), and nothing for a good one.
struct Setting {
    const char* key;
    QString defaultValue;
    std::function<QString(const QString& value, Options& options)> apply;
};

std::vector<Setting> Settings(const QString& defaultServer) {
    return {
        {"server", defaultServer,
         [](const QString& value, Options& options) {
             QString why;
             const std::optional<QString> url = StatusUrl(value, &why);
             if (!url)
                 return CommandLine::tr("%1; expected %2").arg(why, net::ServerForms());
             options.config.statusUrl = *url;
             return QString();
         }},
        {"interval", QStringLiteral("60"),
         [](const QString& value, Options& options) {
             bool ok = false;
             const int seconds = value.toInt(&ok);
             if (!ok || seconds < 1 || seconds > 24 * 3600)
                 return CommandLine::tr("expected 1 to 86400 seconds");
             options.config.periodicInterval = std::chrono::seconds(seconds);
             return QString();
         }},
        {"notify", QStringLiteral("watched"),
         [](const QString& value, Options& options) {
             const std::optional<NotifyMode> mode = ParseNotifyMode(value.toStdString());
             if (!mode)
                 return CommandLine::tr("expected watched, games, all or none");
             options.config.notify.mode = *mode;
             return QString();
         }},
        {"notify-command", QString(),
         [](const QString& value, Options& options) {
             options.config.notify.command = value;
             return QString();
         }},
        {"keep-running", QStringLiteral("false"),
         [](const QString& value, Options& options) {
             const QString v = value.toLower();
             const bool yes = v == QLatin1String("true") || v == QLatin1String("1");
             const bool no = v == QLatin1String("false") || v == QLatin1String("0");
             if (!yes && !no)
                 return CommandLine::tr("expected true or false");
             options.config.keepRunning = yes;
             return QString();
         }},
        {"max-status-size", QString::number(DefaultMaxStatusMiB),
         [](const QString& value, Options& options) {
             bool ok = false;
             const qint64 mib = value.toLongLong(&ok);
             if (!ok || mib < 1 || mib > MaxStatusMiB)
                 return CommandLine::tr("expected 1 to %1 MiB").arg(MaxStatusMiB);
             options.config.maxStatusBytes = mib * 1024 * 1024;
             return QString();
         }},
        {"quiet-hours", QString(),
         [](const QString& value, Options& options) {
             if (value.isEmpty()) {
                 options.config.notify.quietHours.reset();
                 return QString();
             }
             const std::optional<QuietHours> quiet = QuietHours::Parse(value.toStdString());
             if (!quiet)
                 return CommandLine::tr("expected HH:MM-HH:MM, two different times of the day");
             options.config.notify.quietHours = quiet;
             return QString();
         }},
        {"settle", QStringLiteral("1"),
         [](const QString& value, Options& options) {
             bool ok = false;
             const int polls = value.toInt(&ok);
             if (!ok || polls < 0 || polls > MaxSettlePolls)
                 return CommandLine::tr("expected 0 to %1 polls").arg(MaxSettlePolls);
             options.config.notify.settlePolls = polls;
             return QString();
         }},
        {"icon-style", QStringLiteral("color"),
         [](const QString& value, Options& options) {
             const std::optional<IconStyle> style = ParseIconStyle(value.toStdString());
             if (!style)
                 return CommandLine::tr("expected auto, color, light or dark");
             options.config.tray.style = *style;
             return QString();
         }},
        {"icon-count", QStringLiteral("none"),
         [](const QString& value, Options& options) {
             const std::optional<IconCount> count = ParseIconCount(value.toStdString());
             if (!count)
                 return CommandLine::tr("expected none, users, games or watched");
             options.config.tray.count = *count;
             return QString();
         }},
        {"ca-file", QString(),
         [](const QString& value, Options& options) {
             options.config.caCertificates.clear();
             if (value.isEmpty())
                 return QString();
             QString why;
             const auto certificates = net::LoadCaFile(value, &why);
             if (!certificates)
                 return why;
             options.config.caCertificates = *certificates;
             return QString();
         }},
        {"proxy", QString(),
         [](const QString& value, Options& options) {
             QString why;
             const std::optional<net::ProxySetting> proxy = net::ParseProxySetting(value, &why);
             if (!proxy)
                 return CommandLine::tr("%1; expected http://[USER:PASSWORD@]HOST[:PORT], none, "
                                        "or nothing for the environment's and the system's")
                     .arg(why);
             options.config.proxy = *proxy;
             return QString();
         }},
    };
}

} // namespace

QStringList SettingKeys() {
    QStringList keys;
    for (const Setting& setting : Settings(QString()))
        keys << QLatin1String(setting.key);
    return keys;
}

std::optional<Options> ParseOptions(const QStringList& arguments, const QString& defaultServer,
                                    QString* error) {
    return ParseOptions(arguments, defaultServer, SettingsFile(), error);
}

std::optional<Options> ParseOptions(const QStringList& arguments, const QString& defaultServer,
                                    const SettingsFile& settings, QString* error) {
    Options options;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        CommandLine::tr(
            "Watches a game server's status file and logs who comes and goes.\n"
            "\n"
            "Settings: %1 in the data folder holds server, interval, notify,\n"
            "notify-command, keep-running, max-status-size, quiet-hours, settle, icon-style,\n"
            "icon-count, ca-file and proxy, one key=value line each, named like the options\n"
            "(proxy=none for --no-proxy). An option given on the command line overrides the\n"
            "file for that run; --save-settings writes the run's options into it. A bad value\n"
            "in the file ends the program with exit code 2.\n"
            "\n"
            "Watch list: %2 in the data folder, one user name per line in UTF-8,\n"
            "spelt exactly as the server spells it. It is read again after every poll; the\n"
            "Users tab's context menu adds and removes names.")
            .arg(QLatin1String(SettingsFileName), QLatin1String(WatchFileName)));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption server(
        QStringLiteral("server"),
        CommandLine::tr("Status server: %1 (default %2).").arg(net::ServerForms(), defaultServer),
        CommandLine::tr("HOST[:PORT]"));
    const QCommandLineOption interval(QStringLiteral("interval"),
                                      CommandLine::tr("Seconds between two polls (default 60)."),
                                      CommandLine::tr("SECONDS"));
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        CommandLine::tr(
            "Folder for server.dat, log.txt, %1 and %2 (default: the program's folder, or "
            "the per-user data folder for an installed copy or where that cannot be written).")
            .arg(QLatin1String(WatchFileName), QLatin1String(SettingsFileName)),
        CommandLine::tr("DIR"));
    const QCommandLineOption console(
        QStringLiteral("console"),
        CommandLine::tr("Run without windows or tray icon; print the history."));
    const QCommandLineOption maxStatusSize(
        QStringLiteral("max-status-size"),
        CommandLine::tr("Largest status file to download, in MiB (default %1).")
            .arg(DefaultMaxStatusMiB),
        CommandLine::tr("MIB"));
    const QCommandLineOption notify(
        QStringLiteral("notify"),
        CommandLine::tr(
            "What the message after a poll tells of: watched (watched users coming and going, "
            "the default), games (new games as well), all, or none."),
        CommandLine::tr("MODE"));
    const QCommandLineOption notifyCommand(
        QStringLiteral("notify-command"),
        CommandLine::tr(
            "Run PROGRAM with each message as its one argument, without a shell; it is stopped "
            "after 10 seconds. Also in console mode. An empty value runs nothing."),
        CommandLine::tr("PROGRAM"));
    const QCommandLineOption keepRunning(
        QStringLiteral("keep-running"),
        CommandLine::tr(
            "When the server cannot be reached, stay and check again after 5 s, then twice as "
            "long each time up to the interval, instead of ending."));
    const QCommandLineOption noKeepRunning(
        QStringLiteral("no-keep-running"),
        CommandLine::tr(
            "End when the server cannot be reached (the default), whatever the settings say."));
    const QCommandLineOption quietHours(
        QStringLiteral("quiet-hours"),
        CommandLine::tr(
            "No message and no notify command from FROM up to TO, local time, e.g. 23:00-07:00; "
            "polls and log.txt go on. Nothing held back is told later."),
        CommandLine::tr("FROM-TO"));
    const QCommandLineOption settle(
        QStringLiteral("settle"),
        CommandLine::tr(
            "A watched user who leaves and is back within POLLS polls makes no message; one who "
            "stays away is told of POLLS polls late (default 1, 0 at once). log.txt has every "
            "change."),
        CommandLine::tr("POLLS"));
    const QCommandLineOption iconStyle(
        QStringLiteral("icon-style"),
        CommandLine::tr(
            "The tray icon's colours: color (black, the default), dark (for light panels), light "
            "(for dark panels), or auto (by the desktop's colours). News is red in each."),
        CommandLine::tr("STYLE"));
    const QCommandLineOption iconCount(
        QStringLiteral("icon-count"),
        CommandLine::tr(
            "The number drawn on the tray icon: none (the default), users, games or watched "
            "(watched users online)."),
        CommandLine::tr("COUNT"));
    const QCommandLineOption caFile(
        QStringLiteral("ca-file"),
        CommandLine::tr("Trust the certificates in this PEM file as well as the system's, for an "
                        "https:// server with an authority of its own or a self-signed "
                        "certificate. Certificates are always verified."),
        CommandLine::tr("PEM"));
    const QCommandLineOption proxy(
        QStringLiteral("proxy"),
        CommandLine::tr("Reach the server through this HTTP proxy, http://[USER:PASSWORD@]HOST[:"
                        "PORT] (port 1080 by default), instead of the one http_proxy, "
                        "https_proxy, no_proxy or the system name."),
        CommandLine::tr("URL"));
    const QCommandLineOption noProxy(
        QStringLiteral("no-proxy"),
        CommandLine::tr("Reach the server directly, whatever the environment, the system or the "
                        "settings say."));
    const QCommandLineOption saveSettings(
        QStringLiteral("save-settings"),
        CommandLine::tr(
            "Write this run's server, interval, notify, notify-command, keep-running, "
            "max-status-size, quiet-hours, settle, icon-style, icon-count, ca-file and proxy "
            "into %1, then run.")
            .arg(QLatin1String(SettingsFileName)));
    const QCommandLineOption autostart(
        QStringLiteral("autostart"),
        CommandLine::tr(
            "Start at log-in with the other options given here (on), or no more (off); then end."),
        CommandLine::tr("on|off"));
    const QList<QCommandLineOption> all = {
        server,        interval,    dataDir,       console,    maxStatusSize, notify,
        notifyCommand, keepRunning, noKeepRunning, quietHours, settle,        iconStyle,
        iconCount,     caFile,      proxy,         noProxy,    saveSettings,  autostart};
    parser.addOptions(all);

    if (!parser.parse(arguments))
        return Fail<Options>(error, parser.errorText());
    options.help = parser.isSet(help);
    options.version = parser.isSet(version);
    // Qt names the program in the usage line as it was typed, or with a
    // placeholder before an application object exists; the help names it plainly.
    options.helpText = parser.helpText();
    const QString typed = QCoreApplication::instance() ? QCoreApplication::arguments().value(0)
                                                       : QStringLiteral("<executable_name>");
    const qsizetype at = typed.isEmpty() ? -1 : options.helpText.indexOf(typed);
    if (at >= 0)
        options.helpText.replace(at, typed.size(),
                                 arguments.isEmpty() ? QStringLiteral("kevrola")
                                                     : QFileInfo(arguments.first()).fileName());
    if (!parser.positionalArguments().isEmpty())
        return Fail<Options>(error, CommandLine::tr("Unexpected argument: %1")
                                        .arg(parser.positionalArguments().constFirst()));
    if (parser.isSet(keepRunning) && parser.isSet(noKeepRunning))
        return Fail<Options>(
            error, CommandLine::tr("--keep-running and --no-keep-running exclude each other"));
    if (parser.isSet(proxy) && parser.isSet(noProxy))
        return Fail<Options>(error, CommandLine::tr("--proxy and --no-proxy exclude each other"));

    // Each value from the command line, else from the file, else the default.
    SettingValues commandLine;
    for (const QCommandLineOption& option :
         {server, interval, notify, notifyCommand, maxStatusSize, quietHours, settle, iconStyle,
          iconCount, caFile, proxy})
        if (parser.isSet(option))
            commandLine.insert(option.names().constFirst(), parser.value(option));
    if (parser.isSet(noProxy))
        commandLine.insert(QStringLiteral("proxy"), QStringLiteral("none"));
    if (parser.isSet(keepRunning) || parser.isSet(noKeepRunning))
        commandLine.insert(QStringLiteral("keep-running"), parser.isSet(keepRunning)
                                                               ? QStringLiteral("true")
                                                               : QStringLiteral("false"));
    for (const Setting& setting : Settings(defaultServer)) {
        const QString key = QLatin1String(setting.key);
        const bool fromFile = !commandLine.contains(key) && settings.values.contains(key);
        const QString value = commandLine.contains(key) ? commandLine.value(key)
                              : fromFile                ? settings.values.value(key)
                                                        : setting.defaultValue;
        const QString wrong = setting.apply(value, options);
        // A proxy's password is never shown back.
        const QString shown = key == QLatin1String("proxy") ? net::MaskedProxyText(value) : value;
        if (!wrong.isEmpty())
            return Fail<Options>(
                error,
                fromFile
                    ? CommandLine::tr("%1: bad value for %2: \"%3\" (%4)")
                          .arg(QDir::toNativeSeparators(settings.path), key, shown, wrong)
                    : CommandLine::tr("Bad value for --%1: \"%2\" (%3)").arg(key, shown, wrong));
        // What --save-settings writes: a proxy's password typed on the command line stays out
        // of a file that others may read; one the user put into the file stays there.
        options.settings.insert(key, key == QLatin1String("proxy") && !fromFile
                                         ? net::ProxyTextWithoutPassword(value)
                                         : value);
    }

    options.dataDir = parser.value(dataDir);
    if (parser.isSet(dataDir) && options.dataDir.isEmpty())
        return Fail<Options>(error,
                             CommandLine::tr("Bad value for --data-dir: the folder is empty"));
    options.console = parser.isSet(console);
    options.saveSettings = parser.isSet(saveSettings);
    if (parser.isSet(autostart)) {
        const QString value = parser.value(autostart);
        if (value != QLatin1String("on") && value != QLatin1String("off"))
            return Fail<Options>(
                error, CommandLine::tr("Bad value for --autostart: \"%1\" (expected on or off)")
                           .arg(value));
        options.autostart = value == QLatin1String("on");
        QStringList valueOptions;
        for (const QCommandLineOption& option : all) {
            if (!option.valueName().isEmpty())
                valueOptions << option.names();
        }
        options.autostartArguments =
            AutostartArguments(arguments.mid(1), valueOptions, QDir::currentPath());
    }
    return options;
}

} // namespace kevrola
