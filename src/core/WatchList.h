#pragma once

#include "core/DataFiles.h"

#include <cstddef>
#include <cstdint>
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
    // The names, in no order; valid until the list is replaced.
    const std::unordered_set<std::string>& Names() const { return names_; }

    // Whether `name` can be one line of the file: not empty, no line break.
    static bool Storable(std::string_view name);
    // `text` with `name` on a line of its own at the end, unless a line holds
    // it already. Every other byte stays as it was; the new line ends like the
    // file's first line does.
    static std::string Added(std::string_view text, std::string_view name);
    // `text` without the lines that hold `name`, every other byte as it was.
    static std::string Removed(std::string_view text, std::string_view name);

private:
    // One bit per name length, the longest sharing the last.
    static std::uint64_t LengthBit(std::size_t size) {
        return std::uint64_t(1) << (size < 63 ? size : 63);
    }

    std::unordered_set<std::string> names_;
    std::uint64_t lengths_ = 0;
};

} // namespace kevrola
