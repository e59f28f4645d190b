#include "core/NameSet.h"

#include <cstring>

namespace kevrola {

std::uint64_t NameSet::Hash(std::string_view name) {
    // Eight bytes a step: names are short, and a byte-wise hash would cost as
    // much as the rest of a poll's pass.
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

NameSet::NameSet(const NameTable& table) : table_(table) {
    // At most half full, so a lookup of a missing name stops after a probe or two.
    std::size_t capacity = 16;
    while (capacity < table.size() * 2)
        capacity *= 2;
    slots_.assign(capacity, 0);
    mask_ = capacity - 1;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::string_view name = table[i];
        std::size_t slot = Hash(name) & mask_;
        for (;;) {
            const std::uint32_t held = slots_[slot];
            if (held == 0) {
                slots_[slot] = static_cast<std::uint32_t>(i + 1);
                break;
            }
            if (table_[held - 1] == name) {
                if (repeat_.empty())
                    repeat_.resize(table.size());
                repeat_[i] = true;
                break;
            }
            slot = (slot + 1) & mask_;
        }
    }
}

std::uint32_t NameSet::Find(std::string_view name, std::uint64_t hash) const {
    std::size_t slot = hash & mask_;
    for (;;) {
        const std::uint32_t held = slots_[slot];
        if (held == 0)
            return NotFound;
        const std::string& candidate = table_[held - 1];
        if (candidate.size() == name.size() &&
            std::memcmp(candidate.data(), name.data(), name.size()) == 0)
            return held - 1;
        slot = (slot + 1) & mask_;
    }
}

std::uint32_t NameSet::FirstOf(std::size_t entry) const {
    if (repeat_.empty() || !repeat_[entry])
        return static_cast<std::uint32_t>(entry);
    return Find(table_[entry]);
}

} // namespace kevrola
