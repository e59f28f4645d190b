#pragma once

#include "core/LineList.h"
#include "core/StringList.h"

#include <cstdint>
#include <vector>

namespace kevrola {

// One completed poll's history lines, made once on the poll's thread and
// shared by whoever shows them: a first poll of a million users has a million
// lines, and each front end holding a copy of its own would double them.
struct PollLines {
    // Lines of earlier polls that "log.txt" could not take then and took in
    // this poll, ahead of `lines`.
    StringList queued;
    // This poll's, whether or not the log took them: the History tab shows
    // them at once, the log keeps them queued.
    LineList lines;
    // Where in "log.txt" `queued` and then `lines` begin; -1 when it took none.
    long long writtenAt = -1;
    // Where `lines` begin and end there, and where every HistoryLog::MarkEvery-th of them
    // begins, for reading them back rather than holding them; -1 and none when not written.
    long long linesAt = -1;
    long long linesEnd = -1;
    std::vector<std::uint64_t> marks;
    // The log took `queued` and `lines`, so they are in "log.txt" now.
    bool written = false;
};

} // namespace kevrola
