#pragma once

#include "core/DataFiles.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

namespace kevrola {

// The users someone wants to hear of, as "watch.txt" holds them: one name per
// line, compared byte for byte with the roster's names, so a name is watched
// exactly as the status file spells it, whatever its encoding. CR LF, LF and
// CR end a line, empty lines hold no name, and a UTF-8 byte order mark at the
// start (an editor's habit) is not part of the first name.
class WatchList {
public:
    WatchList() = default;
    explicit WatchList(std::string_view text);

    bool Contains(std::string_view name) const;
    std::size_t Count() const { return names_.size(); }

    // Whether `name` can be one line of the file: not empty, no line break.
    static bool Storable(std::string_view name);
    // `text` with `name` on a line of its own at the end, unless a line holds
    // it already. Every other byte stays as it was; the new line ends like the
    // file's first line does.
    static std::string Added(std::string_view text, std::string_view name);
    // `text` without the lines that hold `name`, every other byte as it was.
    static std::string Removed(std::string_view text, std::string_view name);

private:
    std::unordered_set<std::string> names_;
};

} // namespace kevrola
