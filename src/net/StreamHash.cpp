#include "net/StreamHash.h"

#include <cstring>

namespace kevrola::net {

namespace {

std::uint64_t LoadLittleEndian(const unsigned char* p) {
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i)
        word = (word << 8) | p[i];
    return word;
}

// Odd multipliers and xor-shifts are each invertible, so the step is too.
inline std::uint64_t Mix(std::uint64_t h, std::uint64_t word) {
    h ^= word;
    h *= 0xff51afd7ed558ccdull;
    return h ^ (h >> 32);
}

} // namespace

void StreamHash::Add(const char* data, std::size_t size) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    length_ += size;
    if (tailSize_ > 0) {
        const std::size_t take = size < 8 - tailSize_ ? size : 8 - tailSize_;
        std::memcpy(tail_ + tailSize_, p, take);
        tailSize_ += take;
        p += take;
        size -= take;
        if (tailSize_ < 8)
            return;
        state_ = Mix(state_, LoadLittleEndian(tail_));
        tailSize_ = 0;
    }
    std::uint64_t h = state_;
    for (; size >= 8; p += 8, size -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        word = __builtin_bswap64(word);
#endif
        h = Mix(h, word);
    }
    state_ = h;
    std::memcpy(tail_, p, size);
    tailSize_ = size;
}

std::uint64_t StreamHash::Value() const {
    unsigned char last[8] = {};
    std::memcpy(last, tail_, tailSize_);
    std::uint64_t h = Mix(state_, LoadLittleEndian(last));
    // The length tells "ab" from "ab\0": the padding of the last word is zeros.
    h = Mix(h, length_);
    h ^= h >> 29;
    h *= 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 32);
}

} // namespace kevrola::net
