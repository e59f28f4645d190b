#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace kevrola {

// Where the desktop keeps what it starts when the user logs in.
class AutostartPlace {
public:
    virtual ~AutostartPlace() = default;
    // Writes or replaces the entry that runs `command` (program, then its
    // arguments). Where the entry went, or none with the reason in `error`.
    virtual std::optional<QString> Write(const QStringList& command, QString* error) = 0;
    // Removes the entry; an entry that is not there is no failure. Where it
    // was, or none with the reason in `error`.
    virtual std::optional<QString> Remove(QString* error) = 0;
};

// The Run key on Windows, the XDG autostart folder elsewhere: the default program's entry, or
// the profile's of that name, each its own so that one's "off" leaves the others.
std::unique_ptr<AutostartPlace> NativeAutostartPlace(const QString& profile = QString());

// What the entry is called where the user sees it: "Kevrola", or "Kevrola eu" for the profile eu.
QString AutostartEntryName(const QString& profile);

// The command line of this run as the entry should repeat it at log-in, by
// each option's rule in the option table: without --autostart and with paths
// that do not depend on the folder it was typed in. `arguments` are the
// options only, without the program.
QStringList AutostartArguments(const QStringList& arguments, const QString& workingDir);

} // namespace kevrola
