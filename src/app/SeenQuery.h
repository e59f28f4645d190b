#pragma once

#include "monitor/DataFolder.h"
#include "platform/WindowsConsole.h"

#include <QString>
#include <QStringList>

namespace kevrola {

// `kevrola --seen NAME...`: a line for each name on the output stream. Asks
// the monitor that holds the data folder, which knows everyone on now; with
// none there, reads the watched users' record. Never takes the folder's lock.
// The folder is the one the caller has held and checked. Returns the exit
// code: 0, or 2 when the record is there but cannot be read (no regular file,
// too large), which the error stream then says.
int PrintSeen(const DataFolder& folder, const QStringList& names, const ConsoleStreams& streams);

} // namespace kevrola
