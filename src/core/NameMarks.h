#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace kevrola {

// A few marks for each of a number of distinct names: open addressing with
// linear probing over one array of the names, so that lookups stay within a
// small block of memory when the names are few. The names are views: their
// bytes must outlive the set.
class NameMarks {
public:
    using Marks = std::uint8_t;

    // Room for about that many names without growing.
    explicit NameMarks(std::size_t expected);

    // Adds the name if it is not there yet; its marks, to read and set.
    Marks& Mark(std::string_view name);
    // The name's marks, 0 for a name not there.
    Marks Find(std::string_view name) const { return Find(name, Hash(name)); }
    Marks Find(std::string_view name, std::uint64_t hash) const;
    // False when the name is surely not there: one bit of a small array, found from the
    // name's length and first and last eight bytes with one multiplication, so that a million names
    // that are not there cost neither a hash nor a walk through the table.
    bool MayHold(std::string_view name) const {
        const std::size_t bit = FilterBit(name);
        return (filter_[bit / 64] >> (bit % 64)) & 1u;
    }
    bool Empty() const { return count_ == 0; }

    static std::uint64_t Hash(std::string_view name);

private:
    struct Entry {
        std::string_view name;
        std::uint32_t tag = 0; // the hash's top bits: most mismatches compare no bytes
        Marks marks = 0;
        bool used = false;
    };
    void Grow();
    void Place(const Entry& e, std::uint64_t hash);
    // Names as long that begin and end alike share a bit: that only lets them past to the
    // table, where they cost what every name cost before. Inline: every paired name of a
    // roster is looked up here.
    std::size_t FilterBit(std::string_view name) const {
        std::uint64_t first = 0;
        std::uint64_t last = 0;
        const std::size_t n = name.size() < 8 ? name.size() : 8;
        if (n > 0) {
            std::memcpy(&first, name.data(), n);
            std::memcpy(&last, name.data() + name.size() - n, n);
        }
        const std::uint64_t mixed =
            (first ^ (last * 0xc4ceb9fe1a85ec53ull) ^ (name.size() * 0x9e3779b97f4a7c15ull)) *
            0xff51afd7ed558ccdull;
        return static_cast<std::size_t>(mixed >> 32) & filterMask_;
    }

    std::vector<Entry> entries_;
    std::vector<std::uint64_t> filter_;
    std::size_t filterMask_ = 0;
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
};

} // namespace kevrola
