#include "core/ChangeLog.h"

#include "core/NameMarks.h"

#include <string_view>
#include <vector>

namespace kevrola {

namespace {

// The poll's history lines, in the list they are read from: each a stamp, an event text and a
// name, none of them joined into text here.
class LineMaker {
public:
    LineMaker(RosterState& state, Clock& clock) : state_(state), clock_(clock) {}

    void AddLine(std::string_view text, std::string_view name) {
        state_.StatusList.AddEvent(text, name, clock_.Now());
        state_.Changed = 1;
    }
    // A line for every name of the table, which the lines share.
    void AddLines(std::string_view text, const NameTable& names) {
        if (names.empty())
            return;
        state_.StatusList.AddEvents(text, names, clock_);
        state_.Changed = 1;
    }

private:
    RosterState& state_;
    Clock& clock_;
};

// One kind of entry, games or users, compared in two steps. A server lists
// its users in much the same order from one poll to the next, so first the
// two tables are walked side by side, pairing equal entries in order and
// looking a few entries ahead where one side has an entry the other lacks.
// That touches memory in order and hashes nothing, where a lookup per name in
// a set of a million would wait on memory for each. Only the entries left
// unpaired, 2% of a roster in which 1% came and went, can be new or gone; the
// names of those few go into a small set, and the paired names are looked up
// in it to tell an unpaired entry that repeats a paired name.
//
// However poorly the walk pairs (a shuffled roster pairs nothing), the result
// is the same; only the set grows.
class TableDiff {
public:
    TableDiff(const NameTable& fetched, const NameTable& committed)
        : fetchedTable_(fetched), committedTable_(committed), fetched_(fetched),
          committed_(committed),
          // Equal tables, the usual poll, have nothing to find in either
          // direction; a table differs from its first differing entry on, so
          // a changed roster is told apart within a few names.
          same_(fetched == committed), unpaired_(0) {
        if (!same_ && fetched_.size() > 0 && committed_.size() > 0)
            Pair();
    }

    void LogNew(std::string_view text, LineMaker& lines) {
        if (same_ || fetched_.size() == 0)
            return;
        if (committed_.size() == 0) {
            lines.AddLines(text, fetchedTable_);
            return;
        }
        for (const std::uint32_t i : fetchedUnpaired_)
            if ((unpaired_.Find(fetched_[i]) & InCommitted) == 0)
                lines.AddLine(text, fetched_[i]);
    }

    void LogGone(std::string_view text, LineMaker& lines) {
        if (same_ || committed_.size() == 0)
            return;
        if (fetched_.size() == 0) {
            lines.AddLines(text, committedTable_);
            return;
        }
        for (const std::uint32_t j : committedUnpaired_)
            if ((unpaired_.Find(committed_[j]) & InFetched) == 0)
                lines.AddLine(text, committed_[j]);
    }

private:
    // Where a name of an unpaired entry is also found. Paired names are in both tables.
    static constexpr NameMarks::Marks InFetched = 1;
    static constexpr NameMarks::Marks InCommitted = 2;
    // How far ahead the walk looks for the entry it stands on: a few newcomers or leavers
    // in a row are paired past, a longer run costs only a larger set.
    static constexpr std::size_t LookAhead = 8;

    void Pair() {
        const std::size_t f = fetched_.size();
        const std::size_t c = committed_.size();
        // The unpaired entries only, in order: a roster pairs nearly whole, and a flag for
        // every entry would cost a pass and a write for each of a million.
        std::size_t i = 0;
        std::size_t j = 0;
        while (i < f && j < c) {
            if (fetched_[i] == committed_[j]) {
                ++i;
                ++j;
                continue;
            }
            std::size_t k = 1;
            for (; k <= LookAhead; ++k) {
                if (j + k < c && fetched_[i] == committed_[j + k]) {
                    Skip(committedUnpaired_, j, j + k);
                    break;
                }
                if (i + k < f && fetched_[i + k] == committed_[j]) {
                    Skip(fetchedUnpaired_, i, i + k);
                    break;
                }
            }
            if (k > LookAhead) {
                fetchedUnpaired_.push_back(static_cast<std::uint32_t>(i++));
                committedUnpaired_.push_back(static_cast<std::uint32_t>(j++));
            }
        }
        Skip(fetchedUnpaired_, i, f);
        Skip(committedUnpaired_, j, c);
        // Sized once for the unpaired entries, so the set never grows by doubling past them.
        unpaired_ = NameMarks(fetchedUnpaired_.size() + committedUnpaired_.size());
        for (const std::uint32_t n : fetchedUnpaired_)
            unpaired_.Mark(fetched_[n]) |= InFetched;
        for (const std::uint32_t n : committedUnpaired_)
            unpaired_.Mark(committed_[n]) |= InCommitted;
        if (unpaired_.Empty())
            return;
        // The paired entries, between the unpaired ones.
        std::size_t next = 0;
        for (std::size_t n = 0; n < f; ++n) {
            if (next < fetchedUnpaired_.size() && fetchedUnpaired_[next] == n) {
                ++next;
                continue;
            }
            const std::string_view name = fetched_[n];
            if (unpaired_.MayHold(name) && unpaired_.Find(name) != 0)
                unpaired_.Mark(name) = InFetched | InCommitted;
        }
    }

    // Entries [from, to) of one side are unpaired; the walk goes on at `to`.
    static void Skip(std::vector<std::uint32_t>& unpaired, std::size_t& from, std::size_t to) {
        for (; from < to; ++from)
            unpaired.push_back(static_cast<std::uint32_t>(from));
    }

    const NameTable& fetchedTable_;
    const NameTable& committedTable_;
    const NameView fetched_;
    const NameView committed_;
    const bool same_;
    std::vector<std::uint32_t> fetchedUnpaired_;
    std::vector<std::uint32_t> committedUnpaired_;
    NameMarks unpaired_;
};

} // namespace

bool LogChanges(RosterState& state, Clock& clock, HistoryLog& log, PollChanges* changes) {
    state.Changed = 0;
    // Anew, not cleared: a cleared list keeps its room, and a poll of a few changes would hold
    // the room of the status file's lines until the next one.
    state.StatusList = LineList();
    LineMaker lines(state, clock);
    TableDiff games(state.FetchedGames, state.Games);
    TableDiff users(state.FetchedUsers, state.Users);
    games.LogNew(NewGameText, lines);
    users.LogNew(NewUserText, lines);
    games.LogGone(DeleteGameText, lines);
    users.LogGone(DeleteUserText, lines);
    if (changes) {
        // The names the lines hold, shared with them.
        *changes = PollChanges();
        changes->everyGameNew = state.Games.empty();
        changes->everyUserNew = state.Users.empty();
        if (!changes->everyGameNew)
            changes->newGames = state.StatusList.NamesOf(NewGameText);
        if (!changes->everyUserNew)
            changes->newUsers = state.StatusList.NamesOf(NewUserText);
        changes->goneGames = state.StatusList.NamesOf(DeleteGameText);
        changes->goneUsers = state.StatusList.NamesOf(DeleteUserText);
    }
    return log.Append(state.StatusList);
}

void CommitRosters(RosterState& state) {
    // Shares of the fetched tables, not copies of their names.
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
