#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kevrola {

// An ordered list of byte strings. The lines share one buffer, so loading a
// file of a million lines costs two allocations instead of a million.
class StringList {
public:
    std::size_t Count() const { return wide_ ? wideSpans_.size() : spans_.size(); }
    bool Empty() const { return Count() == 0; }

    // Fails with the list's index error outside [0, Count()).
    std::string_view Get(long long index) const;
    std::string_view operator[](std::size_t index) const {
        if (wide_)
            return WideLine(index);
        const Span& s = spans_[index];
        return std::string_view(bytes_.data() + s.offset, s.length);
    }

    void Add(std::string_view line);
    // One line made of the parts, built in place.
    void AddJoined(std::initializer_list<std::string_view> parts);
    // All of other's lines, in one copy.
    void Append(const StringList& other);
    // Room for that many more lines and bytes.
    void ReserveMore(std::size_t lines, std::size_t bytes);
    void Clear();

    // Splits text into lines as LineSplitter does.
    static StringList FromText(std::string_view text);
    // The same, keeping the text as the lines' buffer instead of copying it.
    static StringList FromText(std::string&& text);
    static StringList FromText(const char* text) { return FromText(std::string_view(text)); }

    std::vector<std::string> ToVector() const;

    bool operator==(const StringList& other) const;

    // Lines that end past this many bytes take wide spans: the real bound is 4 GiB, which no
    // test can fill, so a test lowers it to reach that path, and puts it back.
    static void SetNarrowLimitForTests(std::uint64_t bytes);

private:
    void Split();
    // Inline: every line of a status file and of a poll's log comes through here.
    void PushSpan(std::size_t offset, std::size_t length) {
        if (!wide_ && offset + length <= narrowLimit_)
            spans_.push_back(
                Span{static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length)});
        else
            PushWideSpan(offset, length);
    }
    void PushWideSpan(std::size_t offset, std::size_t length);
    std::string_view WideLine(std::size_t index) const;
    // 8 bytes a line while every line ends within 4 GiB of text, as in any status file a
    // server really sends: a million lines then take 8 MB, not 16.
    struct Span {
        std::uint32_t offset;
        std::uint32_t length;
    };
    struct WideSpan {
        std::size_t offset;
        std::size_t length;
    };
    std::string bytes_;
    std::vector<Span> spans_;
    // In place of spans_ from the first line that ends past them on.
    std::vector<WideSpan> wideSpans_;
    bool wide_ = false;
    static inline std::uint64_t narrowLimit_ = UINT32_MAX;
};

} // namespace kevrola
