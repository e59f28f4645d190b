#pragma once

#include "platform/WindowsConsole.h"

#include <QString>

namespace kevrola {

// `kevrola --profiles`: one line per profile on the output stream, its name, its server and
// whether a monitor runs it, with that monitor's process and the counts of its last poll, asked
// over its local channel; or a line that says there are none. Takes no lock and makes no
// folder. `defaultServer` is the server of a profile whose settings name none. Returns the exit
// code, 0.
int PrintProfiles(const QString& defaultServer, const ConsoleStreams& streams);

} // namespace kevrola
