#include "core/NameMarks.h"

#include <cstring>

namespace kevrola {

std::uint64_t NameMarks::Hash(std::string_view name) {
    // Eight bytes a step: names are short, and every name of a large roster
    // may be hashed once a poll.
    std::uint64_t h = 0x9e3779b97f4a7c15ull ^ name.size();
    const char* p = name.data();
    std::size_t n = name.size();
    auto mix = [&h](std::uint64_t word) {
        h ^= word;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    };
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        mix(word);
    }
    if (n > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, n);
        mix(word);
    }
    h *= 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 29);
}

namespace {

// Bits of the filter per slot of the table: with the table at most half full,
// about 3% of the names not there get past it.
constexpr std::size_t FilterBitsPerSlot = 16;

std::uint32_t Tag(std::uint64_t hash) {
    return static_cast<std::uint32_t>(hash >> 32);
}

} // namespace

NameMarks::NameMarks(std::size_t expected) {
    std::size_t capacity = 16;
    // At most half full, so a lookup of a missing name stops after a probe or two.
    while (capacity < expected * 2)
        capacity *= 2;
    entries_.resize(capacity);
    mask_ = capacity - 1;
    filter_.assign(capacity * FilterBitsPerSlot / 64, 0);
    filterMask_ = capacity * FilterBitsPerSlot - 1;
}

void NameMarks::Place(const Entry& e, std::uint64_t hash) {
    std::size_t slot = hash & mask_;
    while (entries_[slot].used)
        slot = (slot + 1) & mask_;
    entries_[slot] = e;
    const std::size_t bit = FilterBit(e.name);
    filter_[bit / 64] |= std::uint64_t(1) << (bit % 64);
}

NameMarks::Marks& NameMarks::Mark(std::string_view name) {
    if ((count_ + 1) * 2 > entries_.size())
        Grow();
    const std::uint64_t hash = Hash(name);
    const std::uint32_t tag = Tag(hash);
    std::size_t slot = hash & mask_;
    for (;; slot = (slot + 1) & mask_) {
        Entry& e = entries_[slot];
        if (!e.used)
            break;
        if (e.tag == tag && e.name == name)
            return e.marks;
    }
    Place(Entry{name, tag, 0, true}, hash);
    ++count_;
    return entries_[slot].marks;
}

NameMarks::Marks NameMarks::Find(std::string_view name, std::uint64_t hash) const {
    const std::uint32_t tag = Tag(hash);
    for (std::size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
        const Entry& e = entries_[slot];
        if (!e.used)
            return 0;
        if (e.tag == tag && e.name == name)
            return e.marks;
    }
}

void NameMarks::Grow() {
    std::vector<Entry> old(entries_.size() * 2);
    old.swap(entries_);
    mask_ = entries_.size() - 1;
    filter_.assign(entries_.size() * FilterBitsPerSlot / 64, 0);
    filterMask_ = entries_.size() * FilterBitsPerSlot - 1;
    for (const Entry& e : old)
        if (e.used)
            Place(e, Hash(e.name));
}

} // namespace kevrola
