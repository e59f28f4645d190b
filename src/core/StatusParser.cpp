#include "core/StatusParser.h"

#include "core/Errors.h"
#include "core/TextFile.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

namespace kevrola {

namespace {

// Finds the header at or above `index`, then fills `table` and `count` with the
// names of the lines from just below the header down to `index`. Nothing is
// changed unless the header is found, so a failed walk leaves the previous
// poll's table in place.
int ParseSection(const StringList& list, long long index, std::string_view header, NameTable& table,
                 int& count) {
    // The walk up to the header measures the names on its way, so the section is read twice,
    // not three times, and the table's buffer is still taken once and at its size.
    std::size_t names = 0;
    std::size_t bytes = 0;
    long long headerIndex = index;
    for (;; --headerIndex) {
        const std::string_view line = list.Get(headerIndex);
        if (line == header)
            break;
        if (const auto name = ExtractName(line)) {
            ++names;
            bytes += name->size();
        }
    }
    table.clear();
    table.reserve(names, bytes);
    const auto last = static_cast<std::size_t>(index + 1);
    for (auto i = static_cast<std::size_t>(headerIndex + 1); i < last; ++i)
        if (const auto name = ExtractName(list[i]))
            table.push_back(*name);
    count = static_cast<int>(table.size());
    return static_cast<int>(headerIndex);
}

} // namespace

int ParseUsers(const StringList& list, RosterState& state) {
    return ParseSection(list, static_cast<long long>(list.Count()) - 1, "[USERS]",
                        state.FetchedUsers, state.FetchedUserCount);
}

void ParseGames(const StringList& list, int index, RosterState& state) {
    ParseSection(list, index, "[GAMES]", state.FetchedGames, state.FetchedGameCount);
}

void LoadStatus(RosterState& state, std::uint64_t maxBytes) {
    // Release the previous poll's lines before the new ones are read, so the
    // two never take memory at once.
    {
        // Moved from, not assigned: a string assigned an empty one keeps its buffer.
        const LineList previous(std::move(state.StatusList));
    }
    state.StatusList =
        LineList(StringList::FromText(ReadWholeFile(state.AppDir + StatusFileName, maxBytes)));
    const StringList& lines = state.StatusList.Text();
    const int users = ParseUsers(lines, state);
    ParseGames(lines, users - 1, state);
}

} // namespace kevrola
