#pragma once

#include <QString>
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

} // namespace kevrola
