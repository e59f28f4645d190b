#pragma once

#include "core/LineList.h"
#include "core/NameTable.h"

#include <string>
#include <vector>

namespace kevrola {

// The fixed table size the roster was designed with. Nothing here is limited
// to it: a table grows past it rather than drop a name, so each count always
// equals its table's size. It stays so that this decision has a name.
inline constexpr int MaxEntries = 50;

// A name is the verbatim bytes after an entry line's last comma; names are
// compared byte for byte, case-sensitively.
using Name = std::string;
// A few names to pick from and edit, such as a message's.
using NameList = std::vector<Name>;

// Everything the monitor knows about the game server. Plain data: the status
// parser fills the fetched half, the change log turns it into history lines
// and commits it.
struct RosterState {
    int Changed = 0;
    int FetchedGameCount = 0;
    int FetchedUserCount = 0;
    // The status file's lines once loaded from the file, the poll's history lines after
    // the comparison. A status file read as it arrives leaves none: its names go straight
    // to the fetched tables.
    LineList StatusList;
    int GameCount = 0;
    int UserCount = 0;
    // The program's folder, ending in a path separator.
    std::string AppDir;
    NameTable FetchedGames;
    NameTable Games;
    NameTable FetchedUsers;
    NameTable Users;
};

} // namespace kevrola
