#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kevrola {

// The data folder a --data-dir value names, made absolute against `base`: the
// one rule for the monitor and for a log-in entry that repeats the option.
QString AbsoluteDataDir(const QString& option, const QString& base);

// The folder for "server.dat" and "log.txt": the one given on the command
// line (created when missing), else the executable's folder, else, for an
// installed copy or when that folder cannot be written, the per-user data
// folder (created when missing). Folders it creates are the user's alone
// (0700 on Unix). None, with the reason in `error` when it is given, when none can be
// used.
std::optional<QString> ResolveDataDir(const QString& dataDirOption, const QString& executableDir,
                                      QString* error = nullptr);

// True when a file can be created in `dir`.
bool IsWritableFolder(const QString& dir);

// Relative to the executable's folder, the file whose presence makes the
// program an installed copy: its menu entry, on Windows the installer's
// uninstaller. An elevated program can write under Program Files, as root can
// under /usr/bin, and must still not keep its history there.
QString InstalledCopyMarker();

// A profile is a server's monitor under a name of the user's, with a data folder of its own
// below the per-user data folder; the program without one keeps its folder as above.
inline constexpr qsizetype MaxProfileNameChars = 32;

// Empty when `name` can name a profile: 1 to MaxProfileNameChars ASCII letters, digits, "-" or
// "_", so that it is the same folder name, file name and command-line word on every system, and
// none of the names Windows keeps for its devices (CON, NUL, COM1, ...), which no folder can
// have there. Else what a name must be, for a message that quotes it.
QString ProfileNameFault(const QString& name);

// "profiles" in the per-user data folder: the profiles' data folders, one per name. Not made.
QString ProfilesFolder();

// The data folder of the profile `name`, a name ProfileNameFault takes; not made.
QString ProfileFolder(const QString& name);

// The same, made when missing, on Unix with the user's permissions only (0700) for it and for
// ProfilesFolder(). None, with the reason in `error` when it is given, when it cannot be made.
std::optional<QString> MakeProfileFolder(const QString& name, QString* error = nullptr);

// The profiles there are: the folders in ProfilesFolder() whose names are profile names, sorted.
QStringList ProfileNames();

} // namespace kevrola
