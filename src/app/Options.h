#pragma once

#include "core/DataFiles.h"
#include "monitor/MonitorConfig.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace kevrola {

// The options a settings file holds, by key: the long option's name.
using SettingValues = QMap<QString, QString>;

// What a settings file gave, with its path for the messages about it.
struct SettingsFile {
    QString path;
    SettingValues values;
};

struct Options {
    MonitorConfig config;
    QString dataDir; // as given; empty when not
    // --profile NAME: the profile's own data folder; empty for the default program. The same
    // name is config.profile.
    QString profile;
    // --profiles: list the profiles, then end.
    bool profiles = false;
    bool console = false;
    bool help = false;
    bool version = false;
    bool saveSettings = false;
    // --seen NAME...: what is known of these users, then end.
    bool seen = false;
    QStringList seenNames;
    // --sessions NAME [--days N]: that user's sessions over the last N days, then end.
    std::optional<QString> sessionsName;
    int sessionDays = 7;
    // --autostart on|off: write or remove the log-in entry instead of running.
    std::optional<bool> autostart;
    // This run's options as the log-in entry repeats them (AutostartArguments).
    QStringList autostartArguments;
    QString helpText;
    // The options a settings file can hold, as this run takes them.
    SettingValues settings;
};

// The keys a settings file can hold, in the order they are checked.
QStringList SettingKeys();

// Parses the command line (arguments[0] is the program). None, with the reason
// in `error` when it is given, for an unknown option or a bad value.
// `defaultServer` is host[:port].
std::optional<Options> ParseOptions(const QStringList& arguments, const QString& defaultServer,
                                    QString* error = nullptr);
// The same, with the settings file's values for the options that the command
// line leaves out. A bad value among those that this run takes is an error
// that names the file, the key and the value.
std::optional<Options> ParseOptions(const QStringList& arguments, const QString& defaultServer,
                                    const SettingsFile& settings, QString* error = nullptr);

} // namespace kevrola
