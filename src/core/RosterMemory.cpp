#include "core/RosterMemory.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// Under AddressSanitizer every block comes from new, where overruns are caught.
#if defined(__SANITIZE_ADDRESS__)
#define KEVROLA_PLAIN_ROSTER_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KEVROLA_PLAIN_ROSTER_MEMORY 1
#endif
#endif

namespace kevrola {

namespace {

#if defined(__linux__) && defined(MADV_HUGEPAGE) && !defined(KEVROLA_PLAIN_ROSTER_MEMORY)
constexpr std::size_t HugePage = std::size_t(2) << 20;
// Smaller blocks are not worth a mapping of their own, nor a huge page's rounding.
constexpr std::size_t LargeBlock = std::size_t(1) << 20;

std::size_t Rounded(std::size_t bytes) {
    return (bytes + HugePage - 1) & ~(HugePage - 1);
}

bool Large(std::size_t bytes) {
    return bytes >= LargeBlock;
}

void* MapLarge(std::size_t bytes) {
    const std::size_t size = Rounded(bytes);
    // Mapped one huge page longer, so that a start on a huge page's boundary is in it.
    void* raw = ::mmap(nullptr, size + HugePage, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto at = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t start = (at + HugePage - 1) & ~(std::uintptr_t(HugePage) - 1);
    if (start > at)
        ::munmap(raw, start - at);
    if (const std::size_t tail = HugePage - (start - at))
        ::munmap(reinterpret_cast<void*>(start + size), tail);
    // A hint: where the system has no huge page to give, the block is made of small ones.
    ::madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(start);
}
#else
bool Large(std::size_t) {
    return false;
}
void* MapLarge(std::size_t) {
    return nullptr;
}
#endif

} // namespace

void* AllocateRosterMemory(std::size_t bytes) {
    if (Large(bytes))
        return MapLarge(bytes);
    return ::operator new(bytes);
}

void FreeRosterMemory(void* block, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE) && !defined(KEVROLA_PLAIN_ROSTER_MEMORY)
    if (Large(bytes)) {
        ::munmap(block, Rounded(bytes));
        return;
    }
#endif
    ::operator delete(block);
}

} // namespace kevrola
