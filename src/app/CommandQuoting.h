#pragma once

#include <QString>
#include <QStringList>

namespace kevrola {

// A command (program, then its arguments) written down for another program to
// split again into exactly these strings, with no shell in between.

// The Exec value of a desktop entry, as freedesktop.org's desktop entry standard
// splits it: quoting of the Exec key, "%" doubled against field codes, and the escapes
// of a string value on top, so a newline or a backslash survives the file.
QString DesktopExecValue(const QStringList& command);

// A Windows command line as CommandLineToArgvW and the C runtime split it.
QString WindowsCommandLine(const QStringList& command);

} // namespace kevrola
