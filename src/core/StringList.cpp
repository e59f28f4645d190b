#include "StringList.h"

#include "Errors.h"

#include <cstring>

namespace kevrola {

std::string_view StringList::Get(long long index) const {
    if (index < 0 || static_cast<unsigned long long>(index) >= spans_.size())
        throw EListError(index);
    return (*this)[static_cast<std::size_t>(index)];
}

void StringList::Add(std::string_view line) {
    spans_.push_back(Span{bytes_.size(), line.size()});
    bytes_.append(line.data(), line.size());
}

void StringList::Clear() {
    bytes_.clear();
    spans_.clear();
}

void StringList::Reserve(std::size_t lines, std::size_t bytes) {
    spans_.reserve(lines);
    bytes_.reserve(bytes);
}

StringList StringList::FromText(std::string_view text) {
    if (const void* nul = std::memchr(text.data(), '\0', text.size()))
        text = text.substr(0, static_cast<const char*>(nul) - text.data());

    StringList list;
    // The line bytes are the text minus its breaks, so the text's size bounds them.
    list.bytes_.reserve(text.size());
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* brk = p;
        while (brk < end && *brk != '\n' && *brk != '\r')
            ++brk;
        list.Add(std::string_view(p, static_cast<std::size_t>(brk - p)));
        if (brk == end)
            break;
        p = brk + 1;
        if (*brk == '\r' && p < end && *p == '\n')
            ++p;
    }
    return list;
}

std::vector<std::string> StringList::ToVector() const {
    std::vector<std::string> out;
    out.reserve(Count());
    for (std::size_t i = 0; i < Count(); ++i)
        out.emplace_back((*this)[i]);
    return out;
}

bool StringList::operator==(const StringList& other) const {
    if (Count() != other.Count())
        return false;
    for (std::size_t i = 0; i < Count(); ++i)
        if ((*this)[i] != other[i])
            return false;
    return true;
}

} // namespace kevrola
