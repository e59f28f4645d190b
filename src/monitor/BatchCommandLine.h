#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kevrola {

// Windows runs a .bat or .cmd file through cmd.exe, which reads the command
// line with rules of its own: a quote escaped the usual way (\") ends the
// quoted text for cmd, and whatever follows it (&, |, >) is a command of its
// own. A message carries names from the server, so a batch file is started
// through cmd.exe with a command line made here, in which every argument stays
// one quoted word for cmd and reaches the batch file as %1, %2, ...

// True when Windows would run `program` as a batch file. Windows drops
// trailing dots and spaces from a file name, so "tell.cmd. " is one as well.
bool IsBatchFile(const QString& program);

// The arguments for cmd.exe that run `script` with `arguments`; none when
// they cannot be passed safely: a script name with a quote or ending in a
// backslash, an argument with a line break or a NUL, which cmd would take as
// the end of the command.
std::optional<QString> BatchCommandLine(const QString& script, const QStringList& arguments);

} // namespace kevrola
