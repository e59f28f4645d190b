#include "core/NameTable.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace kevrola {

NameTable::Buffer::Buffer(const Buffer& other) {
    reserve(other.size_);
    append(other.data_, other.size_);
}

NameTable::Buffer::~Buffer() {
    if (data_)
        FreeRosterMemory(data_, capacity_);
}

void NameTable::Buffer::Grow(std::size_t atLeast) {
    const std::size_t capacity = std::max(atLeast, capacity_ * 2);
    char* grown = static_cast<char*>(AllocateRosterMemory(capacity));
    if (size_ > 0)
        std::memcpy(grown, data_, size_);
    if (data_)
        FreeRosterMemory(data_, capacity_);
    data_ = grown;
    capacity_ = capacity;
}

bool NameTable::Buffer::operator==(const Buffer& other) const {
    return size_ == other.size_ && (size_ == 0 || std::memcmp(data_, other.data_, size_) == 0);
}

void NameTable::TooLarge() {
    throw std::length_error("a table of names holds at most 4 GiB of names");
}

NameTable::NameTable(std::initializer_list<std::string_view> names) {
    std::size_t bytes = 0;
    for (std::string_view name : names)
        bytes += name.size();
    reserve(names.size(), bytes);
    for (std::string_view name : names)
        push_back(name);
}

NameTable::Data& NameTable::Own() {
    if (!data_)
        data_ = std::make_shared<Data>();
    else if (data_.use_count() > 1)
        data_ = std::make_shared<Data>(*data_);
    return *data_;
}

void NameTable::reserve(std::size_t names, std::size_t bytes) {
    Data& d = Own();
    d.ends.reserve(d.ends.size() + names);
    d.bytes.reserve(d.bytes.size() + bytes);
}

void NameTable::AppendFirst(const NameTable& other, std::size_t count) {
    if (count == 0)
        return;
    // Read through a share: `other` may be this table.
    const std::shared_ptr<Data> from = other.data_;
    const std::size_t bytes = from->ends[count - 1];
    Data& d = Own();
    if (bytes > MaxBytes - d.bytes.size())
        TooLarge();
    const auto base = static_cast<std::uint32_t>(d.bytes.size());
    d.bytes.reserve(d.bytes.size() + bytes);
    d.bytes.append(from->bytes.data(), bytes);
    d.ends.reserve(d.ends.size() + count);
    for (std::size_t i = 0; i < count; ++i)
        d.ends.push_back(base + from->ends[i]);
}

void NameTable::clear() {
    // A buffer another table shares stays with it; one of this table's own keeps its room.
    if (data_ && data_.use_count() == 1) {
        data_->bytes.clear();
        data_->ends.clear();
    } else {
        data_.reset();
    }
}

void NameTable::swap(NameTable& other) noexcept {
    data_.swap(other.data_);
}

bool NameTable::operator==(const NameTable& other) const {
    if (data_ == other.data_ || (empty() && other.empty()))
        return true;
    if (size() != other.size())
        return false;
    return data_->ends == other.data_->ends && data_->bytes == other.data_->bytes;
}

std::vector<std::string> NameTable::ToVector() const {
    return std::vector<std::string>(begin(), end());
}

} // namespace kevrola
