#pragma once

#include "core/DataFiles.h"
#include "core/StringList.h"

#include <cstddef>
#include <string>

namespace kevrola {

// The history log: lines are only ever appended, each ended by CR LF on every
// platform. An append that fails keeps its lines queued, and the next append
// that can write puts them in first, so no line is lost, doubled or halved and
// an existing history is never emptied.
class HistoryLog {
public:
    // What the last failure was, so a front end can say it in the user's
    // language; LastError() says it in English.
    enum class Failure { None, Create, Open, Write };

    explicit HistoryLog(std::string path = {}) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }

    // Creates the file when it is missing and leaves its content alone
    // otherwise. False, with LastError() set, when it cannot be created.
    bool EnsureExists();

    // Queues the lines, then writes everything queued. True when all of it is
    // on disk; false leaves it all queued, with LastError() saying why.
    bool Append(const StringList& lines);

    // Where in the file the last Append() started writing, the queued lines
    // first; -1 when it wrote nothing.
    long long LastWriteAt() const { return lastWriteAt_; }
    // Lines that are waiting for a write that works.
    std::size_t PendingCount() const { return pending_.Count(); }
    const std::string& LastError() const { return lastError_; }
    Failure LastFailure() const { return lastFailure_; }
    // The system's reason for the last failure.
    const std::string& LastReason() const { return lastReason_; }
    // The lines waiting, oldest first.
    const StringList& Pending() const { return pending_; }

private:
    bool Fail(Failure failure, const std::string& reason);
    void ClearFailure();
    // Writes the queued lines, then `lines`, or nothing at all.
    bool Write(const StringList& lines);

    std::string path_;
    StringList pending_;
    std::string lastError_;
    Failure lastFailure_ = Failure::None;
    std::string lastReason_;
    long long lastWriteAt_ = -1;
};

} // namespace kevrola
