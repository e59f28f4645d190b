#pragma once

#include <QCoreApplication>
#include <QString>
#include <optional>

namespace kevrola {

// The data folder, its settings file and its watch list are the user's to
// write alone: whoever else can write them decides which program the monitor
// runs and where the history goes. None when all three can be trusted (a
// missing file can); else what is wrong with the first that cannot, naming
// its path, owner and mode.
std::optional<QString> UntrustedDataFile(const QString& dataDir);

} // namespace kevrola
