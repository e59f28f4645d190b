#pragma once

#include <cstddef>
#include <new>

namespace kevrola {

// Memory for the buffers that hold a whole roster's names. Blocks of a megabyte or more are
// taken in huge pages where the system offers them (Linux's transparent huge pages, asked
// for with madvise), so that filling the 17 MB of a million names faults in a few pages, not
// four thousand: on a virtual machine each fault can cost tens of microseconds, which made
// the fresh table the dearest part of a poll. Elsewhere, and for smaller blocks, plain new.
void* AllocateRosterMemory(std::size_t bytes);
void FreeRosterMemory(void* block, std::size_t bytes) noexcept;

template <typename T> struct RosterAllocator {
    using value_type = T;

    RosterAllocator() = default;
    template <typename U> RosterAllocator(const RosterAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(AllocateRosterMemory(n * sizeof(T)));
    }
    void deallocate(T* block, std::size_t n) noexcept { FreeRosterMemory(block, n * sizeof(T)); }

    template <typename U> bool operator==(const RosterAllocator<U>&) const noexcept { return true; }
    template <typename U> bool operator!=(const RosterAllocator<U>&) const noexcept {
        return false;
    }
};

} // namespace kevrola
