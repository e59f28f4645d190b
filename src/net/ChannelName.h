#pragma once

#include <QString>

namespace kevrola::net {

// The name of the local socket (a named pipe on Windows) between the monitor that holds a data
// folder and later launches on it: the same for every path to one folder (a trailing
// separator, "..", a symbolic link), and different for another folder.
//
// On Unix the socket lives in the user's runtime folder ($XDG_RUNTIME_DIR, else a folder of the
// user's own in the temporary folder), where no one else can put a name first. Empty, with the
// reason in `error` if given, when there is no runtime folder that only this user can write.
QString InstanceChannelName(const QString& dataDir, QString* error = nullptr);

} // namespace kevrola::net
