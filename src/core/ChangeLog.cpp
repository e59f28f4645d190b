#include "core/ChangeLog.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace kevrola {

namespace {

// Appends a line for every entry of `from` that equals no entry of `against`;
// duplicates in `from` each get their own line.
void Pass(const NameTable& from, const NameTable& against, const char* eventText,
          RosterState& state, Clock& clock, NameTable* names) {
    if (from.empty())
        return;

    const std::string_view text(eventText);
    // One history line: date, "[", time, the event text and the name, with
    // nothing between them, built in place in the list.
    auto emit = [&](const Name& name) {
        const Timestamp& stamp = clock.Now();
        state.StatusList.AddJoined({stamp.date, "[", stamp.time, text, name});
        state.Changed = 1;
        if (names)
            names->push_back(name);
    };
    if (against.empty()) {
        // Every entry gets a line: size the list once instead of doubling it.
        // The stamp's length is guessed so the clock is read once per line.
        constexpr std::size_t StampGuess = 24;
        std::size_t bytes = 0;
        for (const Name& name : from)
            bytes += name.size() + text.size() + StampGuess;
        state.StatusList.ReserveMore(from.size(), bytes);
        if (names)
            names->reserve(names->size() + from.size());
        for (const Name& name : from)
            emit(name);
        return;
    }
    // Polls a minute apart differ in a few names. Only the entries outside the
    // common head and tail can be missing from `against`; a set of those few,
    // looked up once per entry of `against`, is far cheaper than a set of a
    // whole table.
    const std::size_t common = std::min(from.size(), against.size());
    std::size_t head = 0;
    while (head < common && from[head] == against[head])
        ++head;
    std::size_t tail = 0;
    while (tail < common - head &&
           from[from.size() - 1 - tail] == against[against.size() - 1 - tail])
        ++tail;
    const std::size_t first = head;
    const std::size_t last = from.size() - tail;
    if (first == last)
        return;
    if (last - first < against.size()) {
        std::unordered_map<std::string_view, bool> candidates(last - first);
        for (std::size_t i = first; i < last; ++i)
            candidates.emplace(from[i], false);
        for (const Name& name : against) {
            auto it = candidates.find(name);
            if (it != candidates.end())
                it->second = true;
        }
        for (std::size_t i = first; i < last; ++i)
            if (!candidates.find(from[i])->second)
                emit(from[i]);
        return;
    }
    std::unordered_set<std::string_view> known(against.begin(), against.end(), against.size());
    for (std::size_t i = first; i < last; ++i)
        if (known.find(from[i]) == known.end())
            emit(from[i]);
}

} // namespace

bool LogChanges(RosterState& state, Clock& clock, HistoryLog& log, PollChanges* changes) {
    state.Changed = 0;
    state.StatusList.Clear();
    if (changes)
        *changes = PollChanges();
    auto into = [changes](NameTable PollChanges::*table) {
        return changes ? &(changes->*table) : nullptr;
    };
    // Equal tables, the usual poll, have nothing to find in either direction:
    // a million names are compared once, not once per pass.
    const bool sameGames = state.FetchedGames == state.Games;
    const bool sameUsers = state.FetchedUsers == state.Users;
    if (!sameGames)
        Pass(state.FetchedGames, state.Games, NewGameText, state, clock,
             into(&PollChanges::newGames));
    if (!sameUsers)
        Pass(state.FetchedUsers, state.Users, NewUserText, state, clock,
             into(&PollChanges::newUsers));
    if (!sameGames)
        Pass(state.Games, state.FetchedGames, DeleteGameText, state, clock,
             into(&PollChanges::goneGames));
    if (!sameUsers)
        Pass(state.Users, state.FetchedUsers, DeleteUserText, state, clock,
             into(&PollChanges::goneUsers));
    return log.Append(state.StatusList);
}

void CommitRosters(RosterState& state) {
    state.Games = state.FetchedGames;
    state.Users = state.FetchedUsers;
    state.GameCount = state.FetchedGameCount;
    state.UserCount = state.FetchedUserCount;
}

void SwapInRosters(RosterState& state) {
    state.Games.swap(state.FetchedGames);
    state.Users.swap(state.FetchedUsers);
    state.GameCount = state.FetchedGameCount;
    state.UserCount = state.FetchedUserCount;
}

} // namespace kevrola
