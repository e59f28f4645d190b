#include "core/ChangeLog.h"

#include "core/NameSet.h"

#include <memory>
#include <string_view>
#include <vector>

namespace kevrola {

namespace {

// One history line per name: date, "[", time, the event text and the name,
// with nothing between them, built in place in the list.
class LineMaker {
public:
    LineMaker(RosterState& state, Clock& clock) : state_(state), clock_(clock) {}

    void Emit(std::string_view text, std::string_view name, NameTable* names) {
        const Timestamp& stamp = clock_.Now();
        state_.StatusList.AddJoined({stamp.date, "[", stamp.time, text, name});
        state_.Changed = 1;
        if (names)
            names->emplace_back(name);
    }

    // Room for lines of every name in `from`, so the list is sized once
    // instead of doubling. The stamp's length is guessed so the clock is read
    // once per line.
    void Reserve(const NameTable& from, std::string_view text, NameTable* names) {
        constexpr std::size_t StampGuess = 24;
        std::size_t bytes = 0;
        for (const Name& name : from)
            bytes += name.size() + text.size() + StampGuess;
        state_.StatusList.ReserveMore(from.size(), bytes);
        if (names)
            names->reserve(names->size() + from.size());
    }

private:
    RosterState& state_;
    Clock& clock_;
};

// One kind of entry, games or users: the committed names as a set, and which
// of them the fetched table holds. Each fetched name is looked up once; the
// committed ones are then walked in order without a lookup, except the rare
// entry that repeats an earlier name.
class TableDiff {
public:
    TableDiff(const NameTable& fetched, const NameTable& committed)
        : fetched_(fetched), committed_(committed),
          // Equal tables, the usual poll, have nothing to find in either
          // direction; a table differs from its first differing entry on, so
          // a changed roster is told apart within a few names.
          same_(fetched == committed) {}

    void LogNew(std::string_view text, LineMaker& lines, NameTable* names) {
        if (same_ || fetched_.empty())
            return;
        if (committed_.empty()) {
            lines.Reserve(fetched_, text, names);
            for (const Name& name : fetched_)
                lines.Emit(text, name, names);
            return;
        }
        set_ = std::make_unique<NameSet>(committed_);
        seen_.assign(committed_.size(), false);
        for (const Name& name : fetched_) {
            const std::uint32_t found = set_->Find(name);
            if (found == NameSet::NotFound)
                lines.Emit(text, name, names);
            else
                seen_[found] = true;
        }
    }

    void LogGone(std::string_view text, LineMaker& lines, NameTable* names) {
        if (same_ || committed_.empty())
            return;
        if (!set_) { // nothing fetched: every committed entry is gone
            lines.Reserve(committed_, text, names);
            for (const Name& name : committed_)
                lines.Emit(text, name, names);
            return;
        }
        for (std::size_t i = 0; i < committed_.size(); ++i)
            if (!seen_[set_->FirstOf(i)])
                lines.Emit(text, committed_[i], names);
    }

private:
    const NameTable& fetched_;
    const NameTable& committed_;
    const bool same_;
    std::unique_ptr<NameSet> set_;
    std::vector<bool> seen_; // by committed entry number, first occurrences only
};

} // namespace

bool LogChanges(RosterState& state, Clock& clock, HistoryLog& log, PollChanges* changes) {
    state.Changed = 0;
    // Anew, not cleared: a cleared list keeps the status file's bytes as its capacity, and a
    // poll of a few changes would hold a copy of the whole file until the next one.
    state.StatusList = StringList();
    if (changes)
        *changes = PollChanges();
    auto into = [changes](NameTable PollChanges::*table) {
        return changes ? &(changes->*table) : nullptr;
    };
    LineMaker lines(state, clock);
    TableDiff games(state.FetchedGames, state.Games);
    TableDiff users(state.FetchedUsers, state.Users);
    games.LogNew(NewGameText, lines, into(&PollChanges::newGames));
    users.LogNew(NewUserText, lines, into(&PollChanges::newUsers));
    games.LogGone(DeleteGameText, lines, into(&PollChanges::goneGames));
    users.LogGone(DeleteUserText, lines, into(&PollChanges::goneUsers));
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
