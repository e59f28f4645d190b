#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kevrola {

// When each of a number of names came, kept by the name's 64-bit hash instead
// of the name: on a live server everyone still on who came after the start
// has a time, a million names after a while, and a string and a node each
// would cost several times the status file. Open addressing with linear
// probing over one array of 16 bytes a slot.
//
// Two names of one hash share a time. Among a million names that happens
// about once in thirty million runs, and it only misdates when one of them
// came.
class JoinTimes {
public:
    void Set(std::string_view name, std::int64_t time);
    void Erase(std::string_view name);
    std::optional<std::int64_t> Find(std::string_view name) const;
    void Clear();
    // Room for that many names in all, so that a poll with many newcomers grows the table once.
    void Reserve(std::size_t names);
    std::size_t Count() const { return count_; }

private:
    struct Slot {
        std::uint64_t key = 0; // 0: free; a hash of 0 is stored as 1
        std::int64_t time = 0;
    };
    static std::uint64_t Key(std::string_view name);
    // The slot holding key, or the free slot where it would go.
    std::size_t SlotOf(std::uint64_t key) const;
    void Rehash(std::size_t capacity);

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

} // namespace kevrola
