#include "core/NameTable.h"

#include <limits>
#include <stdexcept>

namespace kevrola {

NameTable::NameTable(std::initializer_list<std::string_view> names) {
    std::size_t bytes = 0;
    for (std::string_view name : names)
        bytes += name.size();
    reserve(names.size(), bytes);
    for (std::string_view name : names)
        push_back(name);
}

void NameTable::push_back(std::string_view name) {
    if (name.size() > std::numeric_limits<std::uint32_t>::max() - bytes_.size())
        throw std::length_error("a table of names holds at most 4 GiB of names");
    bytes_.append(name);
    ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
}

void NameTable::reserve(std::size_t names, std::size_t bytes) {
    ends_.reserve(ends_.size() + names);
    bytes_.reserve(bytes_.size() + bytes);
}

void NameTable::clear() {
    bytes_.clear();
    ends_.clear();
}

void NameTable::swap(NameTable& other) noexcept {
    bytes_.swap(other.bytes_);
    ends_.swap(other.ends_);
}

std::vector<std::string> NameTable::ToVector() const {
    return std::vector<std::string>(begin(), end());
}

} // namespace kevrola
