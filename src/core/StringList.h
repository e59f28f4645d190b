#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kevrola {

// An ordered list of byte strings. The lines share one buffer, so loading a
// file of a million lines costs two allocations instead of a million.
class StringList {
public:
    std::size_t Count() const { return spans_.size(); }
    bool Empty() const { return spans_.empty(); }

    // Fails with the list's index error outside [0, Count()).
    std::string_view Get(long long index) const;
    std::string_view operator[](std::size_t index) const {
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

private:
    void Split();
    struct Span {
        std::size_t offset;
        std::size_t length;
    };
    std::string bytes_;
    std::vector<Span> spans_;
};

} // namespace kevrola
