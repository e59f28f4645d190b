/*
 * Turns a command line, a settings file's values and the options' defaults into one Options, or
 * into none with the reason through Fail. The rows of OptionTable drive everything. They are
 * sorted into help order for the parser and its description, and once the line is parsed, the
 * one-shot queries (--seen, --sessions, --days) are checked. Each setting is then resolved as
 * command line, else file, else default, and run through its row's apply. The folder, profile and
 * autostart options are checked last.
 */
#include "app/Options.h"

#include "app/Autostart.h"
#include "app/OptionTable.h"
#include "core/DataFiles.h"
#include "monitor/AppFolder.h"
#include "net/Failure.h"
#include "net/ProxyChoice.h"
#include "net/VisibleText.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace kevrola {

namespace {

// The width the description's prose keeps to; Qt prints it as it is, unwrapped.
constexpr qsizetype HelpColumns = 79;

// The order the help has always shown the options in; one not named here follows them.
const char* const HelpOrder[] = {
    "server",          "interval", "data-dir",       "profile",      "console",
    "max-status-size", "notify",   "notify-command", "keep-running", "no-keep-running",
    "quiet-hours",     "settle",   "icon-style",     "icon-count",   "ca-file",
    "proxy",           "no-proxy", "save-settings",  "autostart",    "seen",
    "sessions",        "days",     "profiles",
};

// The index of the name in HelpOrder, or the list's length (23) for a name it lacks, so every
// unlisted option ranks after all listed ones.
qsizetype HelpRank(const char* name) {
    const auto found =
        std::find_if(std::begin(HelpOrder), std::end(HelpOrder),
                     [name](const char* listed) { return !std::strcmp(listed, name); });
    return std::distance(std::begin(HelpOrder), found);
}

// The paragraph with `text` in place of `marker`, the rest of the line it stands
// in wrapped anew: the list grows with the settings, the prose around it does not.
QString WrappedAt(QString paragraph, const QString& marker, const QString& text) {
    // Without the marker the paragraph is returned unchanged.
    const qsizetype at = paragraph.indexOf(marker);
    if (at < 0)
        return paragraph;
    qsizetype end = paragraph.indexOf(u'\n', at);
    if (end < 0)
        end = paragraph.size();
    // Only the inserted text and what follows the marker on its line are rewrapped; earlier lines
    // and the start of this one stay as the translation has them.
    const QString rest = text + paragraph.mid(at + marker.size(), end - at - marker.size());
    // The marker's column: lastIndexOf gives -1 on the first line, so the +1 makes that 0.
    qsizetype column = at - (paragraph.lastIndexOf(u'\n', at) + 1);
    QString wrapped;
    // Words go on one line while they fit in HelpColumns. Example: at column 70 with "interval,"
    // (9) next, 70+1+9=80 exceeds 79, so a line break goes in and the column restarts at 0, then
    // 9. The first word is never moved, whatever its length.
    for (const QString& word : rest.split(u' ')) {
        if (!wrapped.isEmpty()) {
            const bool fits = column + 1 + word.size() <= HelpColumns;
            wrapped += fits ? u' ' : u'\n';
            column = fits ? column + 1 : 0;
        }
        wrapped += word;
        column += word.size();
    }
    // Replaces the marker and the old rest of its line with the rewrapped text.
    return paragraph.replace(at, end - at, wrapped);
}

// The marker fills %3 so the translated prose keeps its own layout, and WrappedAt then swaps in
// the settings' names, a list whose length follows the table and so needs rewrapping.
QString Description(const std::vector<OptionRow>& table) {
    const QString marker = QStringLiteral("\x1f");
    return WrappedAt(
        CommandLine::tr(
            "Watches a game server's status file and logs who comes and goes.\n"
            "\n"
            "Settings: %1 in the data folder holds %3, one key=value line each, named\n"
            "like the options (proxy=none for --no-proxy). An option given on the command\n"
            "line overrides the file for that run; --save-settings writes the run's options\n"
            "into it. A bad value in the file ends the program with exit code 2.\n"
            "\n"
            "Watch list: %2 in the data folder, one user name per line in UTF-8,\n"
            "spelt exactly as the server spells it. It is read again after every poll; the\n"
            "Users tab's context menu adds and removes names.")
            .arg(QLatin1String(SettingsFileName), QLatin1String(WatchFileName), marker),
        marker, SettingNames(table));
}

} // namespace

// Only the names matter here, so the table is built with an empty default server; the keys come in
// table order.
QStringList SettingKeys() {
    QStringList keys;
    for (const OptionRow& row : OptionTable(QString())) {
        if (row.IsSetting())
            keys << QLatin1String(row.name);
    }
    return keys;
}

// No file values: each setting comes from the command line or its default.
std::optional<Options> ParseOptions(const QStringList& arguments, const QString& defaultServer,
                                    QString* error) {
    return ParseOptions(arguments, defaultServer, SettingsFile(), error);
}

std::optional<Options> ParseOptions(const QStringList& arguments, const QString& defaultServer,
                                    const SettingsFile& settings, QString* error) {
    const std::vector<OptionRow> table = OptionTable(defaultServer);
    // Pointers into table, which must not change while they are used.
    std::vector<const OptionRow*> shown;
    for (const OptionRow& row : table)
        shown.push_back(&row);
    // Stable: options of equal rank, the unlisted ones, keep their table order.
    std::stable_sort(shown.begin(), shown.end(), [](const OptionRow* a, const OptionRow* b) {
        return HelpRank(a->name) < HelpRank(b->name);
    });

    Options options;
    QCommandLineParser parser;
    parser.setApplicationDescription(Description(table));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    for (const OptionRow* row : shown)
        parser.addOption(QCommandLineOption(QLatin1String(row->name), row->help, row->valueName));
    auto isSet = [&parser](const char* name) { return parser.isSet(QLatin1String(name)); };

    // parse rather than process, so help, version and errors are left to the caller instead of
    // ending the program here.
    if (!parser.parse(arguments))
        return Fail<Options>(error, parser.errorText());
    options.help = parser.isSet(help);
    options.version = parser.isSet(version);
    // Qt names the program in the usage line as it was typed, or with a
    // placeholder before an application object exists; the help names it plainly.
    options.helpText = parser.helpText();
    const QString typed = QCoreApplication::instance() ? QCoreApplication::arguments().value(0)
                                                       : QStringLiteral("<executable_name>");
    // An empty program name is skipped, since indexOf would match it at position 0.
    const qsizetype at = typed.isEmpty() ? -1 : options.helpText.indexOf(typed);
    // Only the first occurrence is replaced, by the file name alone: "/opt/k/kevrola" gives
    // "kevrola".
    if (at >= 0)
        options.helpText.replace(at, typed.size(),
                                 arguments.isEmpty() ? QStringLiteral("kevrola")
                                                     : QFileInfo(arguments.first()).fileName());
    // Positional arguments are accepted only as --seen's names.
    options.seen = isSet("seen");
    if (options.seen) {
        options.seenNames = parser.positionalArguments();
        if (options.seenNames.isEmpty())
            return Fail<Options>(error, CommandLine::tr("--seen needs at least one user name"));
    } else if (!parser.positionalArguments().isEmpty())
        return Fail<Options>(error, CommandLine::tr("Unexpected argument: %1")
                                        .arg(parser.positionalArguments().constFirst()));
    if (isSet("sessions")) {
        if (options.seen)
            return Fail<Options>(error,
                                 CommandLine::tr("--seen and --sessions exclude each other"));
        options.sessionsName = parser.value(QStringLiteral("sessions"));
        if (options.sessionsName->isEmpty())
            return Fail<Options>(error,
                                 CommandLine::tr("Bad value for --sessions: the name is empty"));
    }
    // The default of 7 days stays unless --days is given, and --days is refused without
    // --sessions.
    if (isSet("days")) {
        if (!options.sessionsName)
            return Fail<Options>(error, CommandLine::tr("--days goes with --sessions"));
        const QString value = parser.value(QStringLiteral("days"));
        bool ok = false;
        const int days = value.toInt(&ok);
        // toInt ignores surrounding blanks, so the trimmed comparison is what rejects " 7"; "0"
        // and "3661" fail the range.
        if (!ok || days < 1 || days > MaxSessionDays || value.trimmed() != value)
            return Fail<Options>(error,
                                 CommandLine::tr("Bad value for --days: \"%1\" (expected 1 to %2)")
                                     .arg(net::Visible(value, net::QuotedValueChars))
                                     .arg(MaxSessionDays));
        options.sessionDays = days;
    }

    // Each setting's value from the command line, else from the file, else the default.
    SettingValues commandLine;
    // The setting key each option set, mapped to the option that set it. A switch counts under the
    // setting it sets, so --proxy with --no-proxy is refused; the message names them in table
    // order.
    QMap<QString, const char*> givenBy;
    for (const OptionRow& row : table) {
        const QString key = QLatin1String(row.sets ? row.sets : row.name);
        // Skips options that are neither a setting nor a switch that sets one, and those not
        // given.
        if (!(row.IsSetting() || row.sets) || !isSet(row.name))
            continue;
        if (givenBy.contains(key))
            return Fail<Options>(
                error, CommandLine::tr("--%1 and --%2 exclude each other")
                           .arg(QLatin1String(givenBy.value(key)), QLatin1String(row.name)));
        givenBy.insert(key, row.name);
        // A switch stands for its fixed value, --no-proxy for "none"; an option stands for the
        // text typed.
        commandLine.insert(key, row.setsTo ? QLatin1String(row.setsTo)
                                           : parser.value(QLatin1String(row.name)));
    }
    // Every setting is applied, defaults included, in table order; the first bad value ends the
    // parse.
    for (const OptionRow& row : table) {
        if (!row.IsSetting())
            continue;
        const QString key = QLatin1String(row.name);
        // The file counts only for a key the command line left out, and it decides which message
        // names the source.
        const bool fromFile = !commandLine.contains(key) && settings.values.contains(key);
        const QString value = commandLine.contains(key) ? commandLine.value(key)
                              : fromFile                ? settings.values.value(key)
                                                        : row.defaultValue;
        // apply writes into options before its verdict is known; on failure those options are
        // dropped with the rest.
        const QString wrong = row.apply(value, options);
        // A value whose password stays out of the log-in entry is never shown back either.
        const bool secret = row.repeat == Repeat::WithoutPassword;
        const QString quoted =
            net::Visible(secret ? net::MaskedProxyText(value) : value, net::QuotedValueChars);
        if (!wrong.isEmpty())
            return Fail<Options>(
                error,
                fromFile
                    ? CommandLine::tr("%1: bad value for %2: \"%3\" (%4)")
                          .arg(QDir::toNativeSeparators(settings.path), key, quoted, wrong)
                    : CommandLine::tr("Bad value for --%1: \"%2\" (%3)").arg(key, quoted, wrong));
        // What --save-settings writes: a password typed on the command line stays out of a
        // file that others may read; one the user put into the file stays there.
        options.settings.insert(key,
                                secret && !fromFile ? net::ProxyTextWithoutPassword(value) : value);
    }

    // Empty when --data-dir is absent; an empty value given with it is refused below.
    options.dataDir = parser.value(QStringLiteral("data-dir"));
    if (isSet("data-dir") && options.dataDir.isEmpty())
        return Fail<Options>(error,
                             CommandLine::tr("Bad value for --data-dir: the folder is empty"));
    // The name must pass ProfileNameFault before the clash with --data-dir is reported.
    if (isSet("profile")) {
        const QString name = parser.value(QStringLiteral("profile"));
        const QString fault = ProfileNameFault(name);
        if (!fault.isEmpty())
            return Fail<Options>(error, CommandLine::tr("Bad value for --profile: \"%1\" (%2)")
                                            .arg(net::Visible(name, net::QuotedValueChars), fault));
        // Two folders named for one run: whichever were taken, the other would be a surprise.
        if (isSet("data-dir"))
            return Fail<Options>(error, CommandLine::tr("--profile and --data-dir both name the "
                                                        "data folder: use one of them"));
        options.profile = name;
        options.config.profile = name;
    }
    options.profiles = isSet("profiles");
    options.console = isSet("console");
    options.saveSettings = isSet("save-settings");
    // Only the exact words "on" and "off" are taken, in that case.
    if (isSet("autostart")) {
        const QString value = parser.value(QStringLiteral("autostart"));
        if (value != QLatin1String("on") && value != QLatin1String("off"))
            return Fail<Options>(
                error, CommandLine::tr("Bad value for --autostart: \"%1\" (expected on or off)")
                           .arg(value));
        options.autostart = value == QLatin1String("on");
        // The arguments without the program's name, with the current folder passed alongside them.
        options.autostartArguments = AutostartArguments(arguments.mid(1), QDir::currentPath());
    }
    return options;
}

} // namespace kevrola
