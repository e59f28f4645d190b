#pragma once

#include "core/RosterState.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kevrola {

// The distinct names of one table, for lookups by name: open addressing with
// linear probing over entry numbers, so a million names cost one array of
// 4-byte slots and no allocation each. The table must outlive the set and stay
// unchanged while it is used.
class NameSet {
public:
    static constexpr std::uint32_t NotFound = 0xffffffffu;

    explicit NameSet(const NameTable& table);

    // The entry number of the first entry of that name, or NotFound.
    std::uint32_t Find(std::string_view name, std::uint64_t hash) const;
    std::uint32_t Find(std::string_view name) const { return Find(name, Hash(name)); }
    // Of an entry that repeats an earlier name: the entry number of its first
    // occurrence; of any other entry, its own.
    std::uint32_t FirstOf(std::size_t entry) const;

    static std::uint64_t Hash(std::string_view name);

private:
    const NameTable& table_;
    std::vector<std::uint32_t> slots_; // entry number + 1; 0 for an empty slot
    std::size_t mask_ = 0;
    // Marks the entries that repeat an earlier name; empty while none does.
    // A bit each, so that a flood of one name costs no more than a roster.
    std::vector<bool> repeat_;
};

} // namespace kevrola
