#pragma once

#include "platform/WindowsConsole.h"

#include <QString>
#include <QStringList>

namespace kevrola {

// `kevrola --seen NAME...`: a line for each name on the output stream. Asks
// the monitor that holds the data folder, which knows everyone on now; with
// none there, reads the watched users' record. Never takes the folder's lock.
// Returns the exit code, 0.
int PrintSeen(const QString& dataDir, const QStringList& names, const ConsoleStreams& streams);

} // namespace kevrola
