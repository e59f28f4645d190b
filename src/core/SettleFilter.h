#pragma once

#include "core/News.h"
#include "core/RosterState.h"
#include "core/WatchList.h"

#include <utility>
#include <vector>

namespace kevrola {

// Holds a watched user's leaving back for a few polls, so that a flaky
// connection that drops and comes back within them makes no message at all,
// and a real leave is told that many polls late. Only the messages wait: the
// history log has every change when it happens. Unwatched users, whom the
// "all" mode tells of too, pass unchanged.
class SettleFilter {
public:
    // No filter at 0 polls.
    explicit SettleFilter(int polls) : polls_(polls) {}

    // Takes a periodic poll's news (from SelectNews) and gives what to tell
    // of now.
    void Apply(std::vector<NewsItem>& news, const WatchList& watched);

private:
    int polls_;
    // The watched users who left, in the order they left, with the polls they
    // still have to come back.
    std::vector<std::pair<Name, int>> waiting_;
};

} // namespace kevrola
