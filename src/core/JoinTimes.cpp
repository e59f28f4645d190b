#include "core/JoinTimes.h"

#include "core/NameMarks.h"

#include <utility>

namespace kevrola {

namespace {

constexpr std::size_t FirstCapacity = 64;

// Grown at three quarters full, shrunk below an eighth: linear probing stays
// short, and a roster that emptied gives its room back.
bool TooFull(std::size_t count, std::size_t capacity) {
    return count * 4 > capacity * 3;
}

} // namespace

std::uint64_t JoinTimes::Key(std::string_view name) {
    const std::uint64_t hash = NameMarks::Hash(name);
    return hash != 0 ? hash : 1;
}

std::size_t JoinTimes::SlotOf(std::uint64_t key) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = static_cast<std::size_t>(key) & mask;
    while (slots_[slot].key != 0 && slots_[slot].key != key)
        slot = (slot + 1) & mask;
    return slot;
}

void JoinTimes::Rehash(std::size_t capacity) {
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(capacity));
    for (const Slot& s : old)
        if (s.key != 0)
            slots_[SlotOf(s.key)] = s;
}

void JoinTimes::Set(std::string_view name, std::int64_t time) {
    if (slots_.empty() || TooFull(count_ + 1, slots_.size()))
        Rehash(slots_.empty() ? FirstCapacity : slots_.size() * 2);
    const std::uint64_t key = Key(name);
    Slot& s = slots_[SlotOf(key)];
    if (s.key == 0)
        ++count_;
    s = Slot{key, time};
}

void JoinTimes::Erase(std::string_view name) {
    if (count_ == 0)
        return;
    const std::size_t mask = slots_.size() - 1;
    std::size_t hole = SlotOf(Key(name));
    if (slots_[hole].key == 0)
        return;
    // No tombstones: each later slot of the run moves back into the hole
    // unless its own home lies after the hole, so that every key stays
    // reachable from its home without a gap.
    for (std::size_t next = (hole + 1) & mask; slots_[next].key != 0; next = (next + 1) & mask) {
        const std::size_t home = static_cast<std::size_t>(slots_[next].key) & mask;
        const bool homeAfterHole = ((next - home) & mask) < ((next - hole) & mask);
        if (homeAfterHole)
            continue;
        slots_[hole] = slots_[next];
        hole = next;
    }
    slots_[hole] = Slot();
    --count_;
    if (slots_.size() > FirstCapacity && count_ * 8 < slots_.size())
        Rehash(slots_.size() / 2);
}

std::optional<std::int64_t> JoinTimes::Find(std::string_view name) const {
    if (count_ == 0)
        return std::nullopt;
    const Slot& s = slots_[SlotOf(Key(name))];
    if (s.key == 0)
        return std::nullopt;
    return s.time;
}

void JoinTimes::Reserve(std::size_t names) {
    if (names == 0)
        return;
    std::size_t capacity = slots_.empty() ? FirstCapacity : slots_.size();
    while (TooFull(names, capacity))
        capacity *= 2;
    if (capacity > slots_.size())
        Rehash(capacity);
}

void JoinTimes::Clear() {
    slots_ = std::vector<Slot>();
    count_ = 0;
}

} // namespace kevrola
