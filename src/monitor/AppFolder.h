#pragma once

#include <QString>
#include <optional>

namespace kevrola {

// The folder for "server.dat" and "log.txt": the one given on the command
// line (created when missing), else the executable's folder, else, when that
// cannot be written (an installed copy), the per-user data folder.
// None, with the reason in `error` when it is given, when none can be used.
std::optional<QString> ResolveAppDir(const QString& dataDirOption, const QString& executableDir,
                                     QString* error = nullptr);

// True when a file can be created in `dir`.
bool IsWritableFolder(const QString& dir);

} // namespace kevrola
