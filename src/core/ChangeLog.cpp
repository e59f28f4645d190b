#include "ChangeLog.h"

#include <string_view>
#include <unordered_set>

namespace kevrola {

namespace {

// Appends a line for every entry of `from` that equals no entry of `against`;
// duplicates in `from` each get their own line.
void Pass(const NameTable& from, const NameTable& against, const char* eventText,
          RosterState& state, Clock& clock) {
    if (from.empty())
        return;
    // The usual poll finds the roster as it was; that costs one linear compare
    // instead of building a hash set.
    if (from == against)
        return;

    auto emit = [&](const Name& name) {
        state.StatusList.Add(HistoryLine(clock.Now(), eventText, name));
        state.Changed = 1;
    };
    if (against.empty()) {
        for (const Name& name : from)
            emit(name);
        return;
    }
    std::unordered_set<std::string_view> known(against.begin(), against.end(), against.size());
    for (const Name& name : from)
        if (known.find(name) == known.end())
            emit(name);
}

} // namespace

std::string HistoryLine(const Timestamp& stamp, const char* eventText, std::string_view name) {
    const std::string_view text(eventText);
    std::string line;
    line.reserve(stamp.date.size() + 1 + stamp.time.size() + text.size() + name.size());
    line += stamp.date;
    line += '[';
    line += stamp.time;
    line += text;
    line += name;
    return line;
}

bool LogChanges(RosterState& state, Clock& clock, HistoryLog& log) {
    state.Changed = 0;
    state.StatusList.Clear();
    Pass(state.FetchedGames, state.Games, NewGameText, state, clock);
    Pass(state.FetchedUsers, state.Users, NewUserText, state, clock);
    Pass(state.Games, state.FetchedGames, DeleteGameText, state, clock);
    Pass(state.Users, state.FetchedUsers, DeleteUserText, state, clock);
    return log.Append(state.StatusList);
}

void CommitRosters(RosterState& state) {
    state.Games = state.FetchedGames;
    state.Users = state.FetchedUsers;
    state.GameCount = state.FetchedGameCount;
    state.UserCount = state.FetchedUserCount;
}

} // namespace kevrola
