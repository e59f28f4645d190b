#pragma once

#include "monitor/Monitor.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kevrola {

struct Options {
    MonitorConfig config;
    QString dataDir; // as given; empty when not
    bool console = false;
    bool help = false;
    bool version = false;
    QString helpText;
};

// Parses the command line (arguments[0] is the program). None, with the reason
// in `error` when it is given, for an unknown option or a bad value.
// `defaultServer` is host[:port].
std::optional<Options> ParseOptions(const QStringList& arguments, const QString& defaultServer,
                                    QString* error = nullptr);

// Checks a status server as the user gives it and turns it into the status file's address.
std::optional<QString> StatusUrlFor(const QString& server, QString* error = nullptr);

} // namespace kevrola
