#pragma once

#include <cstddef>
#include <cstdint>

namespace kevrola::net {

// A 64-bit hash of a byte stream fed in slices of any size, fast enough to
// run beside a download at memory speed. Each 8-byte word goes through a
// bijection chained on the last, so two streams of the same length that differ
// within one word always differ in the hash; other differences collide with a
// chance of about 2^-64. It is no defence against a server that wants to hide
// a change: such a server can simply send the old body.
class StreamHash {
public:
    void Add(const char* data, std::size_t size);
    // Of everything added so far, its length included; adding more afterwards
    // goes on from where the stream stood.
    std::uint64_t Value() const;
    std::uint64_t Length() const { return length_; }

private:
    std::uint64_t state_ = 0x9e3779b97f4a7c15ull;
    std::uint64_t length_ = 0;
    unsigned char tail_[8] = {};
    std::size_t tailSize_ = 0;
};

} // namespace kevrola::net
