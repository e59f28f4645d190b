#include "core/WatchList.h"

namespace kevrola {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

struct Line {
    std::string_view name;  // without the line break
    std::string_view whole; // with it
};

// Calls visit(line) for each line of text, the byte order mark left out of
// the first; returns what is left before the first line (the mark or nothing).
template <typename Visit> std::string_view EachLine(std::string_view text, Visit&& visit) {
    std::string_view head;
    if (text.substr(0, ByteOrderMark.size()) == ByteOrderMark) {
        head = text.substr(0, ByteOrderMark.size());
        text.remove_prefix(ByteOrderMark.size());
    }
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        if (end == std::string_view::npos) {
            visit(Line{text, text});
            break;
        }
        std::size_t next = end + 1;
        if (text[end] == '\r' && next < text.size() && text[next] == '\n')
            ++next;
        visit(Line{text.substr(0, end), text.substr(0, next)});
        text.remove_prefix(next);
    }
    return head;
}

} // namespace

WatchList::WatchList(std::string_view text) {
    EachLine(text, [this](const Line& line) {
        if (!line.name.empty()) {
            names_.emplace(line.name);
            lengths_ |= LengthBit(line.name.size());
        }
    });
}

bool WatchList::Contains(std::string_view name) const {
    // Lines are never empty, so neither is a name that matches one. A first
    // poll asks this of every user of a large roster: most are told apart by
    // their length alone, without a copy or a hash.
    return !name.empty() && (lengths_ & LengthBit(name.size())) != 0 &&
           names_.count(std::string(name)) != 0;
}

bool WatchList::Storable(std::string_view name) {
    return !name.empty() && name.find_first_of("\r\n") == std::string_view::npos;
}

std::string WatchList::Added(std::string_view text, std::string_view name) {
    // A name that cannot be stored is on no line.
    if (!Storable(name))
        return std::string(text);
    std::string_view lineEnd = "\n";
    bool first = true;
    bool ended = true;
    bool present = false;
    EachLine(text, [&](const Line& line) {
        present = present || line.name == name;
        const std::string_view end = line.whole.substr(line.name.size());
        if (first && !end.empty())
            lineEnd = end;
        first = false;
        ended = !end.empty();
    });
    if (present)
        return std::string(text);
    std::string out(text);
    if (!ended)
        out += lineEnd;
    out += name;
    out += lineEnd;
    return out;
}

std::string WatchList::Removed(std::string_view text, std::string_view name) {
    if (name.empty())
        return std::string(text);
    std::string kept;
    const std::string_view head = EachLine(text, [&](const Line& line) {
        if (line.name != name)
            kept += line.whole;
    });
    return std::string(head) + kept;
}

} // namespace kevrola
