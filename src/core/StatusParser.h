#pragma once

#include "core/DataFiles.h"
#include "core/RosterState.h"
#include "core/TextFile.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace kevrola {

// Reads AppDir + "server.dat" into a fresh StatusList and fills the fetched
// tables from its "[USERS]" and "[GAMES]" sections.
// Throws EFOpenError when the file cannot be read, EFileTooLarge when it holds
// more than maxBytes (the tables are then untouched) and EListError (-1) when a
// section header is missing; the state is then left as the walks got it.
void LoadStatus(RosterState& state, std::uint64_t maxBytes = NoSizeLimit);

// Walks up from the last line to the last "[USERS]" line, fills FetchedUsers
// with the entries below it in file order and returns its index.
int ParseUsers(const StringList& list, RosterState& state);

// Walks up from `index` to the nearest "[GAMES]" line and fills FetchedGames
// with the entries between it and `index`, in file order.
void ParseGames(const StringList& list, int index, RosterState& state);

// The text after the line's last comma, a view into the line. A line without a
// comma has no name and is no entry. Inline: every line of a roster passes here.
inline std::optional<std::string_view> ExtractName(std::string_view line) {
    // Eight bytes a step from the end: a name is most of its line.
    constexpr std::uint64_t Ones = 0x0101010101010101ull;
    constexpr std::uint64_t Low7 = 0x7f7f7f7f7f7f7f7full;
    std::size_t end = line.size();
    while (end >= 8) {
        std::uint64_t word;
        std::memcpy(&word, line.data() + end - 8, 8);
        const std::uint64_t x = word ^ (Ones * ',');
        // The high bit of each byte that was a comma, and of no other: no carry crosses bytes.
        const std::uint64_t commas = ~(((x & Low7) + Low7) | x | Low7);
        if (commas != 0) {
#if (defined(__GNUC__) || defined(__clang__)) && defined(__BYTE_ORDER__) &&                        \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            // The last byte in memory is the word's highest.
            const auto last = static_cast<std::size_t>(63 - __builtin_clzll(commas)) / 8;
            return line.substr(end - 8 + last + 1);
#else
            break;
#endif
        }
        end -= 8;
    }
    for (std::size_t i = end; i > 0; --i)
        if (line[i - 1] == ',')
            return line.substr(i);
    return std::nullopt;
}

} // namespace kevrola
