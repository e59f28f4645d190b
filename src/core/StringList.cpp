#include "core/StringList.h"

#include "core/Errors.h"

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

void StringList::AddJoined(std::initializer_list<std::string_view> parts) {
    const std::size_t offset = bytes_.size();
    for (std::string_view part : parts)
        bytes_.append(part.data(), part.size());
    spans_.push_back(Span{offset, bytes_.size() - offset});
}

void StringList::Append(const StringList& other) {
    // Only the other's line bytes, not what it keeps between them.
    std::size_t bytes = 0;
    for (const Span& s : other.spans_)
        bytes += s.length;
    ReserveMore(other.spans_.size(), bytes);
    for (std::size_t i = 0; i < other.Count(); ++i)
        Add(other[i]);
}

void StringList::ReserveMore(std::size_t lines, std::size_t bytes) {
    spans_.reserve(spans_.size() + lines);
    bytes_.reserve(bytes_.size() + bytes);
}

void StringList::Clear() {
    bytes_.clear();
    spans_.clear();
}

void StringList::Split(const char* p, const char* const end) {
    // Sized from the LF count, exact for CR LF and LF files, so the span table
    // is allocated once instead of growing through copies of itself.
    std::size_t lines = 1;
    for (const char* q = p; (q = static_cast<const char*>(std::memchr(q, '\n', end - q))); ++q)
        ++lines;
    spans_.reserve(lines);
    // memchr finds the breaks many bytes at a time; a CR before the LF, or a
    // lone CR, ends the line where it stands. The next LF is looked for again
    // only once p has passed it, so a file of CR line ends is not searched to
    // its end once per line.
    auto nextLf = [end](const char* from) {
        return static_cast<const char*>(
            std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
    };
    const char* lf = nextLf(p);
    while (p < end) {
        if (lf && lf < p)
            lf = nextLf(p);
        const char* stop = lf ? lf : end;
        if (const char* cr = static_cast<const char*>(
                std::memchr(p, '\r', static_cast<std::size_t>(stop - p)))) {
            spans_.push_back(Span{static_cast<std::size_t>(p - bytes_.data()),
                                  static_cast<std::size_t>(cr - p)});
            p = cr + 1;
            if (p < end && *p == '\n')
                ++p;
            continue;
        }
        spans_.push_back(
            Span{static_cast<std::size_t>(p - bytes_.data()), static_cast<std::size_t>(stop - p)});
        if (!lf)
            break;
        p = lf + 1;
    }
}

StringList StringList::FromText(std::string_view text) {
    return FromText(std::string(text));
}

StringList StringList::FromText(std::string&& text) {
    StringList list;
    list.bytes_ = std::move(text);
    if (const void* nul = std::memchr(list.bytes_.data(), '\0', list.bytes_.size()))
        list.bytes_.resize(
            static_cast<std::size_t>(static_cast<const char*>(nul) - list.bytes_.data()));
    list.Split(list.bytes_.data(), list.bytes_.data() + list.bytes_.size());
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
