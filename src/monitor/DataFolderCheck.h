#pragma once

#include "monitor/DataFolder.h"

#include <QString>
#include <optional>

namespace kevrola {

// The data folder, every folder on the way to it, its settings file and its watch list are the
// user's to write alone: whoever else can write them decides which program the monitor runs
// and where the history goes, or can put a folder of their own in the data folder's place.
// None when all can be trusted (a missing file can); else what is wrong with the first that
// cannot, naming its path, owner and mode, in the user's words.
std::optional<QString> UntrustedDataFile(const QString& dataDir);
// The same for a folder already held (and so checked): its settings and watch list.
std::optional<QString> UntrustedDataFile(const DataFolder& folder);

// The data folder held, and checked as above: what a run that polls or answers --seen takes.
// None, with what is wrong in `error`.
std::optional<DataFolder> TrustedDataFolder(const QString& dataDir, QString* error = nullptr);

// Why the data folder `dataDir` is refused, for a folder that HeldFolder::Hold() found someone
// else could change: the data folder itself, or one on the way to it.
QString FolderRefusalText(const QString& dataDir, const FolderRefusal& refusal);

} // namespace kevrola
