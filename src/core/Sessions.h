#pragma once

#include "core/LocalDays.h"
#include "core/SessionRecord.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kevrola {

// One stay of a user online, from the poll that found them to the poll that
// found them gone. Where the record stops knowing (a run that ended, a server
// out of reach, a line that is missing), the end is not known: it lies after
// `end`, the last poll known to have seen them, and before the next one.
struct Session {
    enum class End { Left, NotKnown, Online };
    std::int64_t start = 0;
    std::int64_t end = 0; // for Online, the moment asked about
    End how = End::Left;

    std::int64_t Duration() const { return end - start; }
};

// What is known of a session that the record leaves open at its end.
struct OpenEnd {
    // The monitor that runs says the user is on now.
    bool online = false;
    std::int64_t now = 0;
    // The last poll known to have seen them ("lastseen.txt").
    std::optional<std::int64_t> lastSeen;
};

// One user's events, in the order of the record, made into sessions, oldest
// first. An event earlier than the one before it (a clock set back) and an
// end with no session open (its start is lost) are left out and counted.
class SessionBuilder {
public:
    void Add(const SessionEvent& event);
    // The sessions, the last one closed by what `open` says.
    std::vector<Session> Finish(const OpenEnd& open) const;

    std::int64_t Skipped() const { return skipped_; }
    // The user's first event; none before one.
    std::optional<std::int64_t> FirstTime() const { return first_; }
    bool Empty() const { return !first_; }
    // The start of the session the record leaves open; none when it ends them all.
    std::optional<std::int64_t> OpenSince() const { return openSince_; }

private:
    std::vector<Session> closed_;
    std::optional<std::int64_t> openSince_;
    std::optional<std::int64_t> first_;
    std::int64_t last_ = 0;
    std::int64_t skipped_ = 0;
};

// The sessions that overlap [from, to), and what they add up to there.
struct SpanSessions {
    std::vector<Session> sessions; // oldest first, whole
    std::int64_t total = 0;        // seconds within the span
    std::int64_t longest = 0;      // seconds, of a whole session
};
SpanSessions Within(const std::vector<Session>& sessions, std::int64_t from, std::int64_t to);

// The seconds of `session` within [from, to).
std::int64_t TimeWithin(const Session& session, std::int64_t from, std::int64_t to);

// The starts of the last `count` local days, today last, and the start of
// tomorrow after them: count + 1 bounds.
std::vector<std::int64_t> LastDays(const LocalDays& days, std::int64_t now, int count);

// The seconds played on each day between consecutive `bounds`.
std::vector<std::int64_t> Playtime(const std::vector<Session>& sessions,
                                   const std::vector<std::int64_t>& bounds);

} // namespace kevrola
