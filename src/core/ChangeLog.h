#pragma once

#include "core/Clock.h"
#include "core/HistoryLog.h"
#include "core/RosterState.h"

namespace kevrola {

// The names behind one poll's history lines, by event, each in line order: shares of the tables
// the lines read them from.
struct PollChanges {
    NameTable newGames;
    NameTable newUsers;
    NameTable goneGames;
    NameTable goneUsers;
    // Where the committed table was empty, as at the first poll, every entry
    // of the fetched one is new: the names are not copied (a whole roster, at
    // the poll that costs most), and newGames or newUsers stays empty. They
    // are the table the poll commits; NewGames() and NewUsers() read them.
    bool everyGameNew = false;
    bool everyUserNew = false;
};

// The names that came, given the table the poll committed (or the fetched
// one, before it commits).
inline const NameTable& NewGames(const PollChanges& changes, const NameTable& games) {
    return changes.everyGameNew ? games : changes.newGames;
}
inline const NameTable& NewUsers(const PollChanges& changes, const NameTable& users) {
    return changes.everyUserNew ? users : changes.newUsers;
}

inline constexpr const char* NewGameText = "] New game:";
inline constexpr const char* NewUserText = "] New user:";
inline constexpr const char* DeleteGameText = "] Delete game:";
inline constexpr const char* DeleteUserText = "] Delete user:";

// Compares the fetched tables with the committed ones and replaces StatusList
// by one history line per game or user that appeared (games, then users) or
// left (games, then users), each group in table order. Sets Changed and hands
// the lines to the log. Returns false when the log could not take them; they
// stay queued there for the next poll and the poll goes on. When `changes` is
// given, it gets the names behind the lines, the new ones of a table that was
// empty by reference only (see PollChanges). Where every entry of a table is
// new or gone, the lines share that table rather than copy its names.
bool LogChanges(RosterState& state, Clock& clock, HistoryLog& log, PollChanges* changes = nullptr);

// Makes the fetched tables and counts the committed ones.
void CommitRosters(RosterState& state);

// CommitRosters at no cost, for rosters too large to copy where the committed
// tables are being read: the fetched tables and counts become the committed
// ones by a swap, which leaves the previous poll's names in the fetched
// tables. Nothing reads those before the next parse overwrites them.
void SwapInRosters(RosterState& state);

} // namespace kevrola
