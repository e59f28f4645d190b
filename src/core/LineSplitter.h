#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kevrola {

// Cuts text into lines the way the status file and the history log are read:
// CR LF, LF and CR each end a line, a NUL byte ends the text, a last line
// without a break counts, and a break at the very end adds no empty line.
//
// The text may come in slices of any size, so a file of any length can be
// split without holding it whole: a CR LF cut between two slices is still one
// break, and a line may span any number of slices. The splitter keeps no bytes,
// only positions; a caller that wants the text keeps it itself.
class LineSplitter {
public:
    // Reads the next slice. For every line that ends in it, calls
    // sink(start, length): where the line starts, counted from the first byte
    // of the whole text, and its length without the break. False once a NUL has
    // ended the text; what comes after it, in this slice or later ones, is
    // ignored.
    template <typename Sink> bool Feed(const char* data, std::size_t size, Sink&& sink);

    // The text ends here: a last line without a break is delivered now.
    template <typename Sink> void Finish(Sink&& sink) {
        if (lineStart_ < consumed_)
            sink(lineStart_, static_cast<std::size_t>(consumed_ - lineStart_));
        lineStart_ = consumed_;
    }

    // Where the line after the last one delivered starts: the end of that line
    // with its break, as far as the break has been read.
    std::uint64_t LineStart() const { return lineStart_; }
    // The bytes of the text read so far; the NUL that ended it is not counted.
    std::uint64_t Consumed() const { return consumed_; }
    // A NUL byte has ended the text, at Consumed().
    bool Ended() const { return ended_; }

private:
    std::uint64_t lineStart_ = 0;
    std::uint64_t consumed_ = 0;
    bool skipLf_ = false; // the last slice ended in CR: an LF next belongs to it
    bool ended_ = false;
};

template <typename Sink> bool LineSplitter::Feed(const char* data, std::size_t size, Sink&& sink) {
    if (ended_)
        return false;
    if (const void* nul = std::memchr(data, '\0', size)) {
        size = static_cast<std::size_t>(static_cast<const char*>(nul) - data);
        ended_ = true;
    }
    const std::uint64_t base = consumed_;
    const char* p = data;
    const char* const end = data + size;
    if (skipLf_ && p < end) {
        skipLf_ = false;
        if (*p == '\n') {
            ++p;
            lineStart_ = base + 1;
        }
    }
    // memchr finds the breaks many bytes at a time; a CR before the LF, or a
    // lone CR, ends the line where it stands. The next LF is looked for again
    // only once p has passed it, so text of CR line ends is not searched to its
    // end once per line.
    auto nextLf = [end](const char* from) {
        return static_cast<const char*>(
            std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
    };
    const char* lf = nextLf(p);
    while (p < end) {
        if (lf && lf < p)
            lf = nextLf(p);
        const char* const stop = lf ? lf : end;
        const char* brk =
            static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(stop - p)));
        if (!brk) {
            if (!lf)
                break;
            brk = lf;
        }
        sink(lineStart_,
             static_cast<std::size_t>(base + static_cast<std::uint64_t>(brk - data) - lineStart_));
        p = brk + 1;
        if (*brk == '\r') {
            if (p == end)
                skipLf_ = !ended_;
            else if (*p == '\n')
                ++p;
        }
        lineStart_ = base + static_cast<std::uint64_t>(p - data);
    }
    consumed_ = base + size;
    return !ended_;
}

} // namespace kevrola
