#pragma once

#include "core/DataFiles.h"
#include "core/LineList.h"
#include "core/StringList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kevrola {

// The history log: lines are only ever appended, each ended by CR LF on every
// platform. An append that fails keeps its lines queued, and the next append
// that can write puts them in first, so no line is doubled or halved and an
// existing history is never emptied. The queue holds at most a set number of
// bytes: past it, the oldest lines are dropped and counted, so that a log that
// cannot be written for hours does not take the memory with it.
//
// Nor does the log take the last of its disk: an append that would leave less
// than a set amount free writes nothing and keeps its lines queued.
class HistoryLog {
public:
    // What the last failure was. The log words no message: a front end says
    // it in the user's language from this, the path and the reason.
    enum class Failure { None, Create, Open, Write, LowSpace };

    static constexpr std::size_t DefaultMaxPendingBytes = 32 * 1024 * 1024;

    explicit HistoryLog(std::string path = {}) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }

    // Counted as the lines would be written, line ends included.
    void SetMaxPendingBytes(std::size_t bytes) { maxPendingBytes_ = bytes; }
    // 0: the log may fill its disk.
    void SetMinFreeBytes(std::uint64_t bytes) { minFreeBytes_ = bytes; }
    std::uint64_t MinFreeBytes() const { return minFreeBytes_; }

    // Creates the file when it is missing and leaves its content alone
    // otherwise. False, with the failure noted, when it cannot be created.
    bool EnsureExists();

    // Queues the lines, then writes everything queued. True when all of it is
    // on disk; false leaves it all queued, with the failure noted. Lines made of
    // their parts are made where they are written, and as text only when queued.
    bool Append(const LineList& lines);
    bool Append(const StringList& lines);

    // Where in the file the last Append() started writing, the queued lines
    // first; -1 when it wrote nothing.
    long long LastWriteAt() const { return lastWriteAt_; }
    // Where the lines handed to the last Append() begin and end in the file, after those
    // queued earlier, and where every MarkEvery-th of them begins: enough to read them back
    // without holding them. -1 and none when it wrote nothing.
    static constexpr std::size_t MarkEvery = 64;
    long long LastLinesAt() const { return lastLinesAt_; }
    long long LastLinesEnd() const { return lastLinesEnd_; }
    const std::vector<std::uint64_t>& LastMarks() const { return lastMarks_; }
    // Lines that are waiting for a write that works.
    std::size_t PendingCount() const { return pending_.Count(); }
    Failure LastFailure() const { return lastFailure_; }
    bool Failed() const { return lastFailure_ != Failure::None; }
    // The system's reason for the last failure; empty with Failure::LowSpace.
    const std::string& LastReason() const { return lastReason_; }
    // The lines waiting, oldest first.
    const StringList& Pending() const { return pending_; }
    // The queued lines the last Append() wrote ahead of its own, handed over
    // rather than copied; empty after the call, and after an Append() that
    // failed or had nothing queued.
    StringList TakeWrittenQueue() { return std::exchange(writtenQueue_, StringList()); }
    // Lines dropped from the queue since the last call, which starts the count
    // again.
    std::size_t TakeDroppedCount() { return std::exchange(dropped_, 0); }
    // With Failure::LowSpace: what the disk had free.
    std::uint64_t LastFreeBytes() const { return lastFreeBytes_; }

private:
    bool Fail(Failure failure, std::string reason = {});
    void ClearFailure();
    // Writes the queued lines, then `lines`, or nothing at all.
    bool Write(const LineList& lines);
    // Adds the lines to the queue, dropping the oldest past the limit.
    void Queue(const LineList& lines);
    // Whether the disk can take `bytes` more and keep its floor.
    bool RoomFor(std::uint64_t bytes);

    std::string path_;
    StringList pending_;
    StringList writtenQueue_;
    Failure lastFailure_ = Failure::None;
    std::string lastReason_;
    long long lastWriteAt_ = -1;
    long long lastLinesAt_ = -1;
    long long lastLinesEnd_ = -1;
    std::vector<std::uint64_t> lastMarks_;
    std::size_t pendingBytes_ = 0;
    std::size_t maxPendingBytes_ = DefaultMaxPendingBytes;
    std::size_t dropped_ = 0;
    std::uint64_t minFreeBytes_ = 0;
    std::uint64_t lastFreeBytes_ = 0;
};

} // namespace kevrola
