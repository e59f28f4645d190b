/*
 * Turns a poll's changes into the news a summary tells, according to the notify mode. Each item's
 * names come from Pick, which lists watched names before the rest and drops repeats. Add keeps
 * only items that have names. One mode table is searched by both NotifyModeName and
 * ParseNotifyMode, so each is the other's inverse.
 */
#include "core/News.h"

#include <string>
#include <unordered_set>

namespace kevrola {

namespace {

struct ModeName {
    NotifyMode mode;
    std::string_view name;
};
// One row per mode; a mode left out here would print as an empty name and never parse.
constexpr ModeName ModeNames[] = {
    {NotifyMode::Watched, "watched"},
    {NotifyMode::Games, "games"},
    {NotifyMode::All, "all"},
    {NotifyMode::None, "none"},
};

enum class Whom { Watched, Everyone };

// The names of `from` that are told of, each once, watched ones first.
NameList Pick(const NameTable& from, const WatchList& watched, Whom whom) {
    NameList picked;
    std::unordered_set<std::string_view> seen;
    // Two passes, watched names and then the rest. With `from` = {a, b, c}, b watched and
    // Everyone, the result is {b, a, c}; with Watched only, it is {b}.
    for (bool watchedPass : {true, false}) {
        if (!watchedPass && whom == Whom::Watched)
            break;
        // Nobody is watched, the common case: no name of a million needs a look.
        if (watchedPass && watched.Count() == 0)
            continue;
        // `seen` drops a name met again, in either pass.
        for (const std::string_view name : from)
            if (watched.Contains(name) == watchedPass && seen.insert(name).second)
                picked.emplace_back(name);
    }
    return picked;
}

void Add(std::vector<NewsItem>& news, NewsItem::Kind kind, NameList names) {
    if (!names.empty())
        news.push_back(NewsItem{kind, std::move(names)});
}

} // namespace

std::string_view NotifyModeName(NotifyMode mode) {
    for (const ModeName& m : ModeNames)
        if (m.mode == mode)
            return m.name;
    return {};
}

std::optional<NotifyMode> ParseNotifyMode(std::string_view name) {
    for (const ModeName& m : ModeNames)
        if (m.name == name)
            return m.mode;
    return std::nullopt;
}

std::vector<NewsItem> SelectNews(const PollChanges& changes, const NameTable& users,
                                 const NameTable& games, bool initialPoll, NotifyMode mode,
                                 const WatchList& watched) {
    std::vector<NewsItem> news;
    if (mode == NotifyMode::None)
        return news;
    using Kind = NewsItem::Kind;
    // On the first poll only the watched users already online are told of, and `changes` is not
    // read.
    if (initialPoll) {
        Add(news, Kind::Online, Pick(users, watched, Whom::Watched));
        return news;
    }
    const Whom whomUsers = mode == NotifyMode::All ? Whom::Everyone : Whom::Watched;
    Add(news, Kind::CameOnline, Pick(NewUsers(changes, users), watched, whomUsers));
    Add(news, Kind::WentOffline, Pick(changes.goneUsers, watched, whomUsers));
    // Games pass an empty watch list, so the watched pass is skipped and every name goes through
    // the second pass.
    if (mode == NotifyMode::Games || mode == NotifyMode::All)
        Add(news, Kind::NewGames, Pick(NewGames(changes, games), WatchList(), Whom::Everyone));
    if (mode == NotifyMode::All)
        Add(news, Kind::GamesGone, Pick(changes.goneGames, WatchList(), Whom::Everyone));
    return news;
}

} // namespace kevrola
