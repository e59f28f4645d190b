#pragma once

#include "core/ChangeLog.h"
#include "core/RosterState.h"
#include "core/WatchList.h"

#include <optional>
#include <string_view>
#include <vector>

namespace kevrola {

// What a poll's summary tells of.
enum class NotifyMode {
    Watched, // watched users coming and going
    Games,   // that, and new games
    All,     // every user and game that came or went
    None,
};

// The mode's name on the command line and in the settings, and back.
std::string_view NotifyModeName(NotifyMode mode);
std::optional<NotifyMode> ParseNotifyMode(std::string_view name);

// One kind of news of a poll with the names it concerns, in roster order,
// each name once.
struct NewsItem {
    enum class Kind {
        Online,      // watched users there when the program started
        CameOnline,  // users
        WentOffline, // users
        NewGames,
        GamesGone,
    };
    Kind kind;
    NameList names;
};

// What a poll's summary tells, in the order it tells it; kinds without names
// are left out. The initial poll logs everyone as new, which is no news: it
// tells only which watched users are online (`users`, the committed table).
// Where unwatched users are told of too, the watched ones come first.
// `games` is the committed table of games.
std::vector<NewsItem> SelectNews(const PollChanges& changes, const NameTable& users,
                                 const NameTable& games, bool initialPoll, NotifyMode mode,
                                 const WatchList& watched);

} // namespace kevrola
