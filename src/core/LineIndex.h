#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kevrola {

// Where each line of a file starts: eight bytes a line, and nothing of the
// text. It grows in blocks, so adding to a million entries never copies them.
class LineIndex {
public:
    static constexpr std::size_t BlockLines = std::size_t(1) << 16;

    std::size_t Count() const { return count_; }
    std::uint64_t Start(std::size_t line) const {
        return blocks_[line / BlockLines][line % BlockLines];
    }
    // Where the line's bytes end, its break included: the next line's start,
    // or End() for the last line.
    std::uint64_t End(std::size_t line) const { return line + 1 < count_ ? Start(line + 1) : end_; }
    std::uint64_t End() const { return end_; }

    void Add(std::uint64_t start);
    void SetEnd(std::uint64_t end) { end_ = end; }
    void Clear();
    std::size_t MemoryBytes() const { return blocks_.size() * BlockLines * sizeof(std::uint64_t); }

private:
    std::vector<std::unique_ptr<std::uint64_t[]>> blocks_;
    std::size_t count_ = 0;
    std::uint64_t end_ = 0;
};

// The length of a line whose bytes run from its start to the next line's:
// everything but the break at its end (CR LF, LF or CR), if it has one.
inline std::size_t LengthWithoutBreak(const char* bytes, std::size_t size) {
    if (size > 0 && bytes[size - 1] == '\n')
        --size;
    if (size > 0 && bytes[size - 1] == '\r')
        --size;
    return size;
}

} // namespace kevrola
