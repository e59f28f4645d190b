#pragma once

#include "core/Clock.h"
#include "core/HistoryLog.h"
#include "core/RosterState.h"

namespace kevrola {

inline constexpr const char* NewGameText = "] New game:";
inline constexpr const char* NewUserText = "] New user:";
inline constexpr const char* DeleteGameText = "] Delete game:";
inline constexpr const char* DeleteUserText = "] Delete user:";

// Compares the fetched tables with the committed ones and replaces StatusList
// by one history line per game or user that appeared (games, then users) or
// left (games, then users), each group in table order. Sets Changed and hands
// the lines to the log. Returns false when the log could not take them; they
// stay queued there for the next poll and the poll goes on.
bool LogChanges(RosterState& state, Clock& clock, HistoryLog& log);

// Makes the fetched tables and counts the committed ones.
void CommitRosters(RosterState& state);

// CommitRosters in two halves, so that copying a large roster can happen
// away from where the committed tables are being read: PrepareCommit copies
// the fetched tables into `next`; ApplyCommit then swaps them in at no cost
// and leaves the old ones in `next`, whose strings the next PrepareCommit
// reuses.
struct RosterCommit {
    NameTable games;
    NameTable users;
};
void PrepareCommit(const RosterState& state, RosterCommit& next);
void ApplyCommit(RosterState& state, RosterCommit& next);

} // namespace kevrola
