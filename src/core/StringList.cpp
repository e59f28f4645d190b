/*
 * Keeps every line's bytes end to end in one string and each line as an offset and length into it.
 * Add, AddJoined and Split all record lines through PushSpan, which uses 32-bit spans while each
 * line ends within narrowLimit_. At the first line that does not, the whole table moves to
 * full-size spans and stays wide until Clear. Split works on text already in the buffer: it sizes
 * the table from the LF count, then records each line LineSplitter reports.
 */
#include "core/StringList.h"

#include "core/Errors.h"
#include "core/LineSplitter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kevrola {

void StringList::SetNarrowLimitForTests(std::uint64_t bytes) {
    // Clamped to UINT32_MAX because narrow spans store offsets as uint32_t. The limit is static,
    // so it applies to every list.
    narrowLimit_ = bytes < UINT32_MAX ? bytes : UINT32_MAX;
}

std::string_view StringList::Get(long long index) const {
    // Negative indexes are rejected here, before the unsigned comparison could wrap them into
    // range.
    if (index < 0 || static_cast<unsigned long long>(index) >= Count())
        throw EListError(index);
    return (*this)[static_cast<std::size_t>(index)];
}

std::string_view StringList::WideLine(std::size_t index) const {
    const WideSpan& s = wideSpans_[index];
    return std::string_view(bytes_.data() + s.offset, s.length);
}

void StringList::PushWideSpan(std::size_t offset, std::size_t length) {
    // The switch happens only once. Spans already stored are copied over as wide spans.
    if (!wide_) {
        // The room the caller reserved moves over with the lines.
        wideSpans_.reserve(std::max(spans_.capacity(), spans_.size() + 1));
        for (const Span& s : spans_)
            wideSpans_.push_back(WideSpan{s.offset, s.length});
        // Swapping with an empty vector releases spans_' memory, which clear() would keep.
        std::vector<Span>().swap(spans_);
        wide_ = true;
    }
    wideSpans_.push_back(WideSpan{offset, length});
}

void StringList::Add(std::string_view line) {
    PushSpan(bytes_.size(), line.size());
    bytes_.append(line.data(), line.size());
}

void StringList::AddJoined(std::initializer_list<std::string_view> parts) {
    const std::size_t offset = bytes_.size();
    for (std::string_view part : parts)
        bytes_.append(part.data(), part.size());
    PushSpan(offset, bytes_.size() - offset);
}

void StringList::Append(const StringList& other) {
    // Only the other's line bytes, not what it keeps between them.
    std::size_t bytes = 0;
    // A first pass sums the line sizes so the reserve below is exact and the adds never
    // reallocate.
    for (std::size_t i = 0; i < other.Count(); ++i)
        bytes += other[i].size();
    ReserveMore(other.Count(), bytes);
    for (std::size_t i = 0; i < other.Count(); ++i)
        Add(other[i]);
}

void StringList::ReserveMore(std::size_t lines, std::size_t bytes) {
    if (wide_)
        wideSpans_.reserve(wideSpans_.size() + lines);
    else
        spans_.reserve(spans_.size() + lines);
    bytes_.reserve(bytes_.size() + bytes);
}

void StringList::Clear() {
    bytes_.clear();
    spans_.clear();
    wideSpans_.clear();
    // Resetting wide_ lets the list take narrow spans again on its next lines.
    wide_ = false;
}

void StringList::Split() {
    // Sized from the LF count, exact for CR LF and LF files, so the span table
    // is allocated once instead of growing through copies of itself.
    const char* const text = bytes_.data();
    const std::size_t size = bytes_.size();
    // Counting starts at one, so "a\nb" with one LF reserves two lines.
    std::size_t lines = 1;
    for (const char* q = text; (q = static_cast<const char*>(std::memchr(
                                    q, '\n', static_cast<std::size_t>(text + size - q))));
         ++q)
        ++lines;
    // Decided once from the whole text's size. If the limit is lowered to 10, a 12-byte text
    // stores every line as a wide span, even its first.
    wide_ = size > narrowLimit_;
    if (wide_)
        wideSpans_.reserve(lines);
    else
        spans_.reserve(lines);
    LineSplitter splitter;
    auto add = [this](std::uint64_t start, std::size_t length) {
        PushSpan(static_cast<std::size_t>(start), length);
    };
    splitter.Feed(text, size, add);
    // Finish records a last line that has no break after it.
    splitter.Finish(add);
}

StringList StringList::FromText(std::string_view text) {
    return FromText(std::string(text));
}

StringList StringList::FromText(std::string&& text) {
    StringList list;
    list.bytes_ = std::move(text);
    list.Split();
    return list;
}

std::vector<std::string> StringList::ToVector() const {
    std::vector<std::string> out;
    out.reserve(Count());
    for (std::size_t i = 0; i < Count(); ++i)
        out.emplace_back((*this)[i]);
    return out;
}

// Compares line contents only, so a narrow list and a wide list holding the same lines are equal.
bool StringList::operator==(const StringList& other) const {
    if (Count() != other.Count())
        return false;
    for (std::size_t i = 0; i < Count(); ++i)
        if ((*this)[i] != other[i])
            return false;
    return true;
}

} // namespace kevrola
