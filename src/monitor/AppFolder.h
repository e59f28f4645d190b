#pragma once

#include <QString>

namespace kevrola {

// The folder for "server.dat" and "log.txt": the one given on the command
// line (created when missing), else the executable's folder, else, when that
// cannot be written (an installed copy), the per-user data folder.
// Empty with `error` set when none can be used.
QString ResolveAppDir(const QString& dataDirOption, const QString& executableDir, QString* error);

// True when a file can be created in `dir`.
bool IsWritableFolder(const QString& dir);

} // namespace kevrola
