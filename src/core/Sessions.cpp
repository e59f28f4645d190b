#include "core/Sessions.h"

#include <algorithm>

namespace kevrola {

void SessionBuilder::Add(const SessionEvent& event) {
    if (first_ && event.time < last_) {
        ++skipped_;
        return;
    }
    if (!first_)
        first_ = event.time;
    last_ = event.time;
    switch (event.mark) {
    case SessionMark::Joined:
        // Two arrivals in a row: the line that ended the first is missing
        // (a run that was killed, a write that failed). Nothing tells how long
        // it lasted beyond its start.
        if (openSince_)
            closed_.push_back({*openSince_, *openSince_, Session::End::NotKnown});
        openSince_ = event.time;
        return;
    case SessionMark::Left:
    case SessionMark::Unknown:
        if (!openSince_) {
            ++skipped_;
            return;
        }
        closed_.push_back(
            {*openSince_, event.time,
             event.mark == SessionMark::Left ? Session::End::Left : Session::End::NotKnown});
        openSince_.reset();
        return;
    }
}

std::vector<Session> SessionBuilder::Finish(const OpenEnd& open) const {
    std::vector<Session> sessions = closed_;
    if (!openSince_)
        return sessions;
    const std::int64_t start = *openSince_;
    if (open.online) {
        sessions.push_back({start, std::max(start, open.now), Session::End::Online});
    } else {
        // Nobody says the user is on: the run that recorded the arrival ended
        // without a word, and "lastseen.txt" may know its last poll.
        const std::int64_t end = open.lastSeen && *open.lastSeen >= start ? *open.lastSeen : start;
        sessions.push_back({start, end, Session::End::NotKnown});
    }
    return sessions;
}

std::int64_t TimeWithin(const Session& session, std::int64_t from, std::int64_t to) {
    const std::int64_t begin = std::max(session.start, from);
    const std::int64_t end = std::min(session.end, to);
    return end > begin ? end - begin : 0;
}

SpanSessions Within(const std::vector<Session>& sessions, std::int64_t from, std::int64_t to) {
    SpanSessions span;
    // Sessions are in order of their starts, and none overlaps the next.
    auto it = std::lower_bound(sessions.begin(), sessions.end(), from,
                               [](const Session& s, std::int64_t t) { return s.end < t; });
    for (; it != sessions.end() && it->start < to; ++it) {
        // One that ended as the span began lies wholly before it.
        if (it->end <= from && it->start < from)
            continue;
        span.sessions.push_back(*it);
        span.total += TimeWithin(*it, from, to);
        span.longest = std::max(span.longest, it->Duration());
    }
    return span;
}

std::vector<std::int64_t> LastDays(const LocalDays& days, std::int64_t now, int count) {
    std::vector<std::int64_t> bounds;
    if (count <= 0)
        return bounds;
    bounds.resize(std::size_t(count) + 1);
    bounds[std::size_t(count)] = days.NextDayStart(now);
    std::int64_t start = days.DayStart(now);
    for (int i = count - 1; i >= 0; --i) {
        bounds[std::size_t(i)] = start;
        start = days.DayStart(start - 1);
    }
    return bounds;
}

std::vector<std::int64_t> Playtime(const std::vector<Session>& sessions,
                                   const std::vector<std::int64_t>& bounds) {
    if (bounds.size() < 2)
        return {};
    std::vector<std::int64_t> played(bounds.size() - 1, 0);
    for (const Session& s : sessions) {
        if (s.end <= bounds.front() || s.start >= bounds.back())
            continue;
        // The day the session begins in, or the first day when it began before.
        std::size_t day =
            std::size_t(std::upper_bound(bounds.begin(), bounds.end(), s.start) - bounds.begin());
        day = day == 0 ? 0 : day - 1;
        for (; day + 1 < bounds.size() && bounds[day] < s.end; ++day)
            played[day] += TimeWithin(s, bounds[day], bounds[day + 1]);
    }
    return played;
}

} // namespace kevrola
