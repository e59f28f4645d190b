#pragma once

#include "core/DataFiles.h"
#include "core/RosterState.h"
#include "core/TextFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kevrola {

// Reads AppDir + "server.dat" into a fresh StatusList and fills the fetched
// tables from its "[USERS]" and "[GAMES]" sections.
// Throws EFOpenError when the file cannot be read, EFileTooLarge when it holds
// more than maxBytes (the tables are then untouched) and EListError (-1) when a
// section header is missing; the state is then left as the walks got it.
void LoadStatus(RosterState& state, std::uint64_t maxBytes = NoSizeLimit);

// Walks up from the last line to the last "[USERS]" line, fills FetchedUsers
// with the entries below it in file order and returns its index.
int ParseUsers(const StringList& list, RosterState& state);

// Walks up from `index` to the nearest "[GAMES]" line and fills FetchedGames
// with the entries between it and `index`, in file order.
void ParseGames(const StringList& list, int index, RosterState& state);

// The text after the line's last comma, a view into the line. A line without a
// comma has no name and is no entry.
std::optional<std::string_view> ExtractName(std::string_view line);

} // namespace kevrola
