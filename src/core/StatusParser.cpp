#include "core/StatusParser.h"

#include "core/Errors.h"
#include "core/TextFile.h"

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
    long long headerIndex = index;
    while (list.Get(headerIndex) != header)
        --headerIndex;

    const auto first = static_cast<std::size_t>(headerIndex + 1);
    const auto last = static_cast<std::size_t>(index + 1);
    // Measured first, so the table's buffer is taken once and at its size.
    std::size_t names = 0;
    std::size_t bytes = 0;
    for (std::size_t i = first; i < last; ++i)
        if (const auto name = ExtractName(list[i])) {
            ++names;
            bytes += name->size();
        }
    table.clear();
    table.reserve(names, bytes);
    for (std::size_t i = first; i < last; ++i)
        if (const auto name = ExtractName(list[i]))
            table.push_back(*name);
    count = static_cast<int>(table.size());
    return static_cast<int>(headerIndex);
}

} // namespace

std::optional<std::string_view> ExtractName(std::string_view line) {
    const auto comma = line.rfind(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    return line.substr(comma + 1);
}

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
        const StringList previous(std::move(state.StatusList));
    }
    state.StatusList = StringList::FromText(ReadWholeFile(state.AppDir + StatusFileName, maxBytes));
    const int users = ParseUsers(state.StatusList, state);
    ParseGames(state.StatusList, users - 1, state);
}

} // namespace kevrola
