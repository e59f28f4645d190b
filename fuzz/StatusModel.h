#pragma once

// The status file's reading written again in the most direct way, as plain strings, for the
// fuzzers to hold the optimised readers against: the line split, the section walks and the
// name rule.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kevrola::fuzz {

inline std::vector<std::string> ReferenceLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    bool open = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0')
            break;
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            open = false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            continue;
        }
        line += c;
        open = true;
    }
    if (open)
        lines.push_back(line);
    return lines;
}

struct Expected {
    // Unset when the header is missing and the parser must throw.
    std::optional<std::vector<std::string>> users;
    std::optional<std::vector<std::string>> games;
};

inline void AddNames(const std::vector<std::string>& lines, std::size_t first, std::size_t last,
              std::vector<std::string>& names) {
    for (std::size_t i = first; i < last; ++i) {
        const std::size_t comma = lines[i].rfind(',');
        if (comma != std::string::npos)
            names.push_back(lines[i].substr(comma + 1));
    }
}

inline Expected ReferenceParse(const std::vector<std::string>& lines) {
    Expected e;
    std::optional<std::size_t> usersHeader;
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (lines[i] == "[USERS]") {
            usersHeader = i;
            break;
        }
    }
    if (!usersHeader)
        return e;
    e.users.emplace();
    AddNames(lines, *usersHeader + 1, lines.size(), *e.users);

    // The games walk starts on the line just above the users header, so that line may itself be
    // the games header.
    for (std::size_t i = *usersHeader; i-- > 0;) {
        if (lines[i] == "[GAMES]") {
            e.games.emplace();
            AddNames(lines, i + 1, *usersHeader, *e.games);
            break;
        }
    }
    return e;
}

} // namespace kevrola::fuzz
