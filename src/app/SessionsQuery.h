#pragma once

#include "monitor/DataFolder.h"
#include "platform/WindowsConsole.h"

#include <QString>

namespace kevrola {

// `kevrola --sessions NAME [--days N]`: the user's sessions over the last N
// days from "sessions.csv", oldest first, and their total. Whether a session
// the record leaves open is still going on is asked of the monitor that holds
// the data folder, as --seen asks; with none there, "lastseen.txt" tells how
// far it is known to have gone. Never takes the folder's lock. The folder is
// one the caller checked and holds, as --seen reads it. Returns the exit
// code, 0.
int PrintSessions(const DataFolder& folder, const QString& name, int days,
                  const ConsoleStreams& streams);

} // namespace kevrola
