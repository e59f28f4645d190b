#pragma once

#include "monitor/Monitor.h"

#include <QString>
#include <QStringList>

namespace kevrola {

inline constexpr const char* StatusPath = "/status/server.dat";

struct Options {
    MonitorConfig config;
    QString dataDir; // as given; empty when not
    bool console = false;
    bool help = false;
    bool version = false;
    QString helpText;
};

// Parses the command line (arguments[0] is the program). False, with `error`
// set, for an unknown option or a bad value. `defaultServer` is host[:port].
bool ParseOptions(const QStringList& arguments, const QString& defaultServer, Options* options,
                  QString* error);

// Checks "host[:port]" and turns it into the status file's address.
bool StatusUrlFor(const QString& server, QString* url, QString* error);

} // namespace kevrola
