#pragma once

#include <QCoreApplication>
#include <QString>
#include <functional>
#include <vector>

namespace kevrola {

struct Options;

// The catalogue's context for the command line's texts.
struct CommandLine {
    Q_DECLARE_TR_FUNCTIONS(kevrola::CommandLine)
};

// How the log-in entry repeats an option of the run that writes it.
enum class Repeat {
    AsGiven,
    // Repeated at every log-in it would redo or undo what the user did since.
    Never,
    // The entry runs in another working folder: a relative path would name another place.
    DataFolder,
    AbsolutePath,
    // The entry is a file others may read.
    WithoutPassword,
};

// The longest span --days takes: ten years.
inline constexpr int MaxSessionDays = 3660;

// One option of the command line. A setting is an option that the settings
// file can hold too, under the option's name; a switch may give a setting
// a value of its own (--no-proxy gives proxy "none").
struct OptionRow {
    const char* name;
    QString valueName; // empty: a switch
    QString help;
    Repeat repeat = Repeat::AsGiven;

    // A setting: the value when neither the command line nor the file gives one,
    // and how a value sets the run's options. Apply returns what is wrong with a
    // bad value ("expected ..."), and nothing for a good one.
    QString defaultValue{};
    std::function<QString(const QString& value, Options& options)> apply{};

    // A switch that sets a setting: which one, and to what.
    const char* sets = nullptr;
    const char* setsTo = nullptr;

    bool IsSetting() const { return bool(apply); }
};

// Every option, the settings in the order the help names them and the file is
// checked, in the user's language as it is when called. `defaultServer` is
// host[:port].
std::vector<OptionRow> OptionTable(const QString& defaultServer);

// The settings' names as the help lists them: "server, interval, ... and proxy".
QString SettingNames(const std::vector<OptionRow>& table);

} // namespace kevrola
