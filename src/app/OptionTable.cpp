/*
 * Builds the table of command-line options. Each row has a name, the name of its value, its help
 * text and a Repeat kind; most rows also have a default written as text and a parser that checks
 * one value and writes it into Options. A parser returns an empty string on success and the
 * message to show otherwise. A rejected value leaves the config as it was, except that --ca-file
 * drops its certificates first. Defaults and the figures in the help come from a default-built
 * MonitorConfig and shared constants, so the help states what a run without the option gets.
 * SettingNames reads the finished table to list the rows that count as settings.
 */
#include "app/OptionTable.h"

#include "app/Options.h"
#include "core/DataFiles.h"
#include "core/QuietHours.h"
#include "core/TrayLook.h"
#include "monitor/AppFolder.h"
#include "net/HttpAddress.h"
#include "net/ProxyChoice.h"
#include "net/TlsFailure.h"

#include <QStringList>
#include <chrono>
#include <string_view>

namespace kevrola {

namespace {

// Bytes in a MiB. The MiB options multiply by it, so 4096 MiB becomes 4294967296 bytes, which
// needs the 64-bit type.
constexpr qint64 Mib = 1024 * 1024;
// A day: longer than any interval a user would wait between two polls.
constexpr int MaxIntervalSeconds = 24 * 3600;
// The status file is read into memory whole: a limit beyond this protects nothing.
constexpr qint64 MaxStatusMiB = 4096;
// A day of one-minute polls: longer than any reconnect a user would wait out.
constexpr int MaxSettlePolls = 1440;
// A floor of a terabyte and more is no floor any disk could keep.
constexpr qint64 MaxLogMinFreeMiB = 1024 * 1024;

// Whole seconds, truncated toward zero: 1500 ms gives "1". The same text serves the help figure
// and the default value.
QString Seconds(std::chrono::milliseconds duration) {
    return QString::number(std::chrono::duration_cast<std::chrono::seconds>(duration).count());
}

// Reads the bytes of the name one for one as Latin-1 characters.
QString TextOf(std::string_view name) {
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// Two of the four spellings the keep-running parser accepts, so this default text reads back as a
// valid value.
QString Boolean(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The status file's address on a server as the user gives it; none, with what
// is wrong in `why`, for text the client could not read as a server.
std::optional<QString> StatusUrl(const QString& server, QString* why) {
    // The client reads the result with the same rules, so what passes here cannot fail there as
    // a bad address.
    std::optional<net::HttpAddress> address = net::HttpAddress::ParseServer(server, why);
    if (!address)
        return std::nullopt;
    // Any path in the parsed address is replaced by the status file's path, so only scheme, host
    // and port come from the user.
    address->path = QLatin1String(StatusPath);
    return address->ToString();
}

} // namespace

std::vector<OptionRow> OptionTable(const QString& defaultServer) {
    // The defaults of the run the options leave alone: the help states them from here.
    const MonitorConfig config;
    std::vector<OptionRow> rows;
    // Fields in order: name, value name, help, Repeat kind, default text and parser. Some rows add
    // two more fields, an option name and a value, as in no-keep-running's "keep-running",
    // "false".
    rows.push_back(
        {"server", CommandLine::tr("HOST[:PORT]"),
         CommandLine::tr("Status server: %1 (default %2).").arg(net::ServerForms(), defaultServer),
         Repeat::AsGiven, defaultServer, [](const QString& value, Options& options) {
             QString why;
             // On failure `why` holds the parse's reason, and the message below adds the accepted
             // forms.
             const std::optional<QString> url = StatusUrl(value, &why);
             if (!url)
                 return CommandLine::tr("%1; expected %2").arg(why, net::ServerForms());
             options.config.statusUrl = *url;
             return QString();
         }});
    rows.push_back(
        {"interval", CommandLine::tr("SECONDS"),
         CommandLine::tr("Seconds between two polls (default %1).")
             .arg(Seconds(config.periodicInterval)),
         Repeat::AsGiven, Seconds(config.periodicInterval),
         [](const QString& value, Options& options) {
             bool ok = false;
             const int seconds = value.toInt(&ok);
             // The accepted range is 1 to 86400. "90" becomes 90 seconds; "0", "86401" and
             // non-numeric text are rejected with the range.
             if (!ok || seconds < 1 || seconds > MaxIntervalSeconds)
                 return CommandLine::tr("expected 1 to %1 seconds").arg(MaxIntervalSeconds);
             options.config.periodicInterval = std::chrono::seconds(seconds);
             return QString();
         }});
    // This row and the next three carry only a name, a value name and help: no default text and no
    // parser.
    rows.push_back(
        {"data-dir", CommandLine::tr("DIR"),
         CommandLine::tr(
             "Folder for server.dat, log.txt, %1 and %2 (default: the program's folder, or "
             "the per-user data folder for an installed copy or where that cannot be written).")
             .arg(QLatin1String(WatchFileName), QLatin1String(SettingsFileName)),
         Repeat::DataFolder});
    // The help states the name limit from MaxProfileNameChars, so the text follows that constant.
    rows.push_back(
        {"profile", CommandLine::tr("NAME"),
         CommandLine::tr("Watch the server of the profile NAME, with its own data folder "
                         "(profiles/NAME in the per-user data folder), settings and history; "
                         "NAME is 1 to %1 letters, digits, - or _.")
             .arg(MaxProfileNameChars)});
    rows.push_back({"console", QString(),
                    CommandLine::tr("Run without windows or tray icon; print the history.")});
    rows.push_back(
        {"notify", CommandLine::tr("MODE"),
         CommandLine::tr(
             "What the message after a poll tells of: watched (watched users coming and going, "
             "the default), games (new games as well), all, or none."),
         Repeat::AsGiven, TextOf(NotifyModeName(config.notify.mode)),
         [](const QString& value, Options& options) {
             // The value is handed over as UTF-8. A name the enum parser does not know gives no
             // mode and the list of the four accepted ones.
             const std::optional<NotifyMode> mode = ParseNotifyMode(value.toStdString());
             if (!mode)
                 return CommandLine::tr("expected watched, games, all or none");
             options.config.notify.mode = *mode;
             return QString();
         }});
    rows.push_back(
        {"notify-command", CommandLine::tr("PROGRAM"),
         CommandLine::tr(
             "Run PROGRAM with each message as its one argument, without a shell; it is stopped "
             "after %1 seconds. Also in console mode. An empty value runs nothing.")
             .arg(Seconds(config.notify.commandTimeLimit)),
         Repeat::AsGiven, config.notify.command, [](const QString& value, Options& options) {
             // Any text is accepted and stored as it stands. An empty value is kept too; the help
             // calls that running nothing.
             options.config.notify.command = value;
             return QString();
         }});
    rows.push_back(
        {"keep-running", QString(),
         CommandLine::tr(
             "When the server cannot be reached, stay and check again after %1 s, then twice as "
             "long each time up to the interval, instead of ending.")
             .arg(Seconds(config.offlineRetry)),
         Repeat::AsGiven, Boolean(config.keepRunning),
         [](const QString& value, Options& options) {
             // Case is ignored: "TRUE" and "1" mean yes, "False" and "0" mean no; anything else,
             // "yes" included, is rejected.
             const QString v = value.toLower();
             const bool yes = v == QLatin1String("true") || v == QLatin1String("1");
             const bool no = v == QLatin1String("false") || v == QLatin1String("0");
             if (!yes && !no)
                 return CommandLine::tr("expected true or false");
             options.config.keepRunning = yes;
             return QString();
         },
         "keep-running", "true"});
    // No parser: the row names keep-running with "false". The keep-running row names itself with
    // "true" in the same two fields.
    rows.push_back(
        {"no-keep-running", QString(),
         CommandLine::tr(
             "End when the server cannot be reached (the default), whatever the settings say."),
         Repeat::AsGiven, QString(), nullptr, "keep-running", "false"});
    rows.push_back({"max-status-size", CommandLine::tr("MIB"),
                    CommandLine::tr("Largest status file to download, in MiB (default %1).")
                        .arg(DefaultMaxStatusBytes / Mib),
                    Repeat::AsGiven, QString::number(DefaultMaxStatusBytes / Mib),
                    [](const QString& value, Options& options) {
                        bool ok = false;
                        const qint64 mib = value.toLongLong(&ok);
                        // The range is 1 to 4096 MiB. "10" is stored as 10485760 bytes.
                        if (!ok || mib < 1 || mib > MaxStatusMiB)
                            return CommandLine::tr("expected 1 to %1 MiB").arg(MaxStatusMiB);
                        options.config.maxStatusBytes = mib * Mib;
                        return QString();
                    }});
    rows.push_back(
        {"quiet-hours", CommandLine::tr("FROM-TO"),
         CommandLine::tr(
             "No message and no notify command from FROM up to TO, local time, e.g. 23:00-07:00; "
             "polls and log.txt go on. Nothing held back is told later."),
         Repeat::AsGiven, QString(), [](const QString& value, Options& options) {
             // An empty value clears quiet hours, so it can undo a value given earlier.
             if (value.isEmpty()) {
                 options.config.notify.quietHours.reset();
                 return QString();
             }
             // Parse receives UTF-8 text; a result of none covers both bad format and FROM equal
             // to TO, as the error message says.
             const std::optional<QuietHours> quiet = QuietHours::Parse(value.toStdString());
             if (!quiet)
                 return CommandLine::tr("expected HH:MM-HH:MM, two different times of the day");
             options.config.notify.quietHours = quiet;
             return QString();
         }});
    rows.push_back(
        {"settle", CommandLine::tr("POLLS"),
         CommandLine::tr(
             "A watched user who leaves and is back within POLLS polls makes no message; one who "
             "stays away is told of POLLS polls late (default %1, 0 at once). log.txt has every "
             "change.")
             .arg(config.notify.settlePolls),
         Repeat::AsGiven, QString::number(config.notify.settlePolls),
         [](const QString& value, Options& options) {
             bool ok = false;
             const int polls = value.toInt(&ok);
             // Zero is allowed and, by the help, reports a change at once. The upper limit is 1440
             // polls.
             if (!ok || polls < 0 || polls > MaxSettlePolls)
                 return CommandLine::tr("expected 0 to %1 polls").arg(MaxSettlePolls);
             options.config.notify.settlePolls = polls;
             return QString();
         }});
    rows.push_back(
        {"icon-style", CommandLine::tr("STYLE"),
         CommandLine::tr(
             "The tray icon's colours: color (black, the default), dark (for light panels), light "
             "(for dark panels), or auto (by the desktop's colours). News is red in each."),
         Repeat::AsGiven, TextOf(IconStyleName(config.tray.style)),
         [](const QString& value, Options& options) {
             const std::optional<IconStyle> style = ParseIconStyle(value.toStdString());
             if (!style)
                 return CommandLine::tr("expected auto, color, light or dark");
             options.config.tray.style = *style;
             return QString();
         }});
    rows.push_back(
        {"icon-count", CommandLine::tr("COUNT"),
         CommandLine::tr(
             "The number drawn on the tray icon: none (the default), users, games or watched "
             "(watched users online)."),
         Repeat::AsGiven, TextOf(IconCountName(config.tray.count)),
         [](const QString& value, Options& options) {
             const std::optional<IconCount> count = ParseIconCount(value.toStdString());
             if (!count)
                 return CommandLine::tr("expected none, users, games or watched");
             options.config.tray.count = *count;
             return QString();
         }});
    rows.push_back(
        {"log-min-free", CommandLine::tr("MIB"),
         CommandLine::tr("Stop appending to log.txt, and say so, while its disk would keep less "
                         "than MIB free (default %1, 0: no floor); the lines wait in memory "
                         "until there is room.")
             .arg(config.logMinFreeBytes / Mib),
         Repeat::AsGiven, QString::number(config.logMinFreeBytes / Mib),
         [](const QString& value, Options& options) {
             bool ok = false;
             const qint64 mib = value.toLongLong(&ok);
             // Zero is allowed and means no floor. The top, 1048576 MiB, is a TiB; times Mib it is
             // 2^40 bytes, well within qint64.
             if (!ok || mib < 0 || mib > MaxLogMinFreeMiB)
                 return CommandLine::tr("expected 0 to %1 MiB").arg(MaxLogMinFreeMiB);
             options.config.logMinFreeBytes = mib * Mib;
             return QString();
         }});
    rows.push_back(
        {"ca-file", CommandLine::tr("PEM"),
         CommandLine::tr("Trust the certificates in this PEM file as well as the system's, for an "
                         "https:// server with an authority of its own or a self-signed "
                         "certificate. Certificates are always verified."),
         Repeat::AbsolutePath, QString(), [](const QString& value, Options& options) {
             // Cleared before loading, so an empty value, or a file that fails to load, leaves no
             // certificates from an earlier --ca-file.
             options.config.caCertificates.clear();
             if (value.isEmpty())
                 return QString();
             QString why;
             // On failure `why` is returned unchanged as the error message.
             const auto certificates = net::LoadCaFile(value, &why);
             if (!certificates)
                 return why;
             options.config.caCertificates = *certificates;
             return QString();
         }});
    rows.push_back(
        {"proxy", CommandLine::tr("URL"),
         CommandLine::tr("Reach the server through this HTTP proxy, http://[USER:PASSWORD@]HOST[:"
                         "PORT] (port %1 by default), instead of the one http_proxy, "
                         "https_proxy, no_proxy or the system name.")
             .arg(net::ProxyServer().port),
         Repeat::WithoutPassword, QString(), [](const QString& value, Options& options) {
             QString why;
             const std::optional<net::ProxySetting> proxy = net::ParseProxySetting(value, &why);
             // The reason from ParseProxySetting comes first, then the forms accepted, including
             // "none" and an empty value.
             if (!proxy)
                 return CommandLine::tr("%1; expected http://[USER:PASSWORD@]HOST[:PORT], none, "
                                        "or nothing for the environment's and the system's")
                     .arg(why);
             options.config.proxy = *proxy;
             return QString();
         }});
    // No parser: the row names proxy with "none", the same value --proxy=none would parse.
    rows.push_back({"no-proxy", QString(),
                    CommandLine::tr("Reach the server directly, whatever the environment, the "
                                    "system or the settings say."),
                    Repeat::AsGiven, QString(), nullptr, "proxy", "none"});
    // At every log-in it would only undo a later --save-settings of other values.
    rows.push_back({"save-settings", QString(), QString(), Repeat::Never});
    // Set after the push_back because SettingNames reads the rows: only rows already in the table
    // are listed, so a setting row added below this one would be left out of this help.
    rows.back().help = CommandLine::tr("Write this run's %1 into %2, then run.")
                           .arg(SettingNames(rows), QLatin1String(SettingsFileName));
    rows.push_back(
        {"autostart", CommandLine::tr("on|off"),
         CommandLine::tr(
             "Start at log-in with the other options given here (on), or no more (off); then end."),
         Repeat::Never});
    rows.push_back(
        {"seen", QString(),
         CommandLine::tr("Print for each user name given after the options since when that user "
                         "is online, or when a watched user was last seen, asking the monitor "
                         "that runs on the data folder, else reading %1; then end.")
             .arg(QLatin1String(LastSeenFileName))});
    rows.push_back(
        {"sessions", CommandLine::tr("NAME"),
         CommandLine::tr("Print the sessions of this watched user over the last days (--days) "
                         "from %1 and their total, asking the monitor that runs on the data "
                         "folder whether the last one goes on; then end.")
             .arg(QLatin1String(SessionsFileName)),
         Repeat::Never});
    rows.push_back({"days", CommandLine::tr("N"),
                    CommandLine::tr("The days --sessions looks back over, 1 to %1 (default 7).")
                        .arg(MaxSessionDays),
                    Repeat::Never});
    rows.push_back({"profiles", QString(),
                    CommandLine::tr("List the profiles: each one's server, whether it runs, and "
                                    "the users and games of its last poll; then end."),
                    Repeat::Never});
    // Rows come out in the order pushed above.
    return rows;
}

QString SettingNames(const std::vector<OptionRow>& table) {
    QStringList names;
    for (const OptionRow& row : table) {
        // Each row decides for itself through IsSetting; the order of the table is kept.
        if (row.IsSetting())
            names << QLatin1String(row.name);
    }
    // With no names this gives an empty string; with one name, that name alone, with no "and".
    if (names.size() < 2)
        return names.join(QString());
    const QString last = names.takeLast();
    // For the names a, b and c this gives "a, b and c": commas between all but the last two.
    return CommandLine::tr("%1 and %2").arg(names.join(QLatin1String(", ")), last);
}

} // namespace kevrola
