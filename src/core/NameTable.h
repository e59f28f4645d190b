#pragma once

#include "core/RosterMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kevrola {

// A table of names in order, their bytes in one buffer. A roster of a million
// names costs two allocations and four bytes a name beyond the name's own,
// where a string each would cost 32 bytes or more and, at the first poll, a
// million allocations. Names are read as views, valid until the table next
// changes.
//
// Copies share the buffer until one of them changes: committing a poll's
// tables, and history lines that name a whole roster, cost nothing per name.
// A table being changed must not be copied on another thread meanwhile.
class NameTable {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const NameTable* table, std::size_t index) : table_(table), index_(index) {}
        std::string_view operator*() const { return (*table_)[index_]; }
        std::string_view operator[](difference_type n) const { return *(*this + n); }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++index_;
            return was;
        }
        const_iterator& operator--() {
            --index_;
            return *this;
        }
        const_iterator operator--(int) {
            const_iterator was = *this;
            --index_;
            return was;
        }
        const_iterator& operator+=(difference_type n) {
            index_ = std::size_t(difference_type(index_) + n);
            return *this;
        }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return difference_type(a.index_) - difference_type(b.index_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.index_ == b.index_;
        }
        friend bool operator!=(const const_iterator& a, const const_iterator& b) {
            return a.index_ != b.index_;
        }
        friend bool operator<(const const_iterator& a, const const_iterator& b) {
            return a.index_ < b.index_;
        }
        friend bool operator>(const const_iterator& a, const const_iterator& b) { return b < a; }
        friend bool operator<=(const const_iterator& a, const const_iterator& b) {
            return !(b < a);
        }
        friend bool operator>=(const const_iterator& a, const const_iterator& b) {
            return !(a < b);
        }

    private:
        const NameTable* table_ = nullptr;
        std::size_t index_ = 0;
    };
    using iterator = const_iterator;
    using value_type = std::string_view;
    using size_type = std::size_t;

    NameTable() = default;
    NameTable(std::initializer_list<std::string_view> names);

    std::size_t size() const { return data_ ? data_->ends.size() : 0; }
    bool empty() const { return size() == 0; }
    // Const, so that assigning to a name, which a table of strings allows, does not compile
    // here and quietly change nothing.
    const std::string_view operator[](std::size_t index) const {
        const std::uint32_t* ends = data_->ends.data();
        const std::size_t begin = index == 0 ? 0 : ends[index - 1];
        return std::string_view(data_->bytes.data() + begin, ends[index] - begin);
    }
    std::string_view front() const { return (*this)[0]; }
    std::string_view back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    // The bytes of all names, run together.
    std::size_t Bytes() const { return data_ ? data_->bytes.size() : 0; }
    // Those bytes, and where each name ends in them, for loops that pass every name of a
    // roster; good until the table changes. Null for a table that never held a name.
    const char* BytesData() const { return data_ ? data_->bytes.data() : nullptr; }
    const std::uint32_t* EndsData() const { return data_ ? data_->ends.data() : nullptr; }

    // Fails with std::length_error once the names' bytes would pass 4 GiB, which no status
    // file within the largest limit the program takes can reach. Inline: a roster's every
    // name comes through here.
    void push_back(std::string_view name) {
        if (!data_ || data_.use_count() != 1)
            Own();
        Data& d = *data_;
        if (name.size() > MaxBytes - d.bytes.size())
            TooLarge();
        d.bytes.append(name.data(), name.size());
        d.ends.push_back(static_cast<std::uint32_t>(d.bytes.size()));
    }
    void emplace_back(std::string_view name) { push_back(name); }
    // Room for that many more names of that many bytes in all.
    void reserve(std::size_t names, std::size_t bytes);
    // The first `count` names of `other`, in one copy of their bytes.
    void AppendFirst(const NameTable& other, std::size_t count);
    void clear();
    void swap(NameTable& other) noexcept;

    // Two tables are equal when their names are, in order: the same bytes split at the same
    // places, so one comparison of each buffer answers it.
    bool operator==(const NameTable& other) const;
    bool operator!=(const NameTable& other) const { return !(*this == other); }

    std::vector<std::string> ToVector() const;

private:
    // Bytes in one block that grows by doubling: an append copies the name and nothing more.
    class Buffer {
    public:
        Buffer() = default;
        Buffer(const Buffer& other);
        Buffer& operator=(const Buffer&) = delete;
        ~Buffer();

        const char* data() const { return data_; }
        std::size_t size() const { return size_; }
        void reserve(std::size_t bytes) {
            if (bytes > capacity_)
                Grow(bytes);
        }
        void append(const char* bytes, std::size_t n) {
            if (n == 0)
                return;
            if (n > capacity_ - size_)
                Grow(size_ + n);
            std::memcpy(data_ + size_, bytes, n);
            size_ += n;
        }
        void clear() { size_ = 0; }
        bool operator==(const Buffer& other) const;

    private:
        void Grow(std::size_t atLeast);

        char* data_ = nullptr;
        std::size_t size_ = 0;
        std::size_t capacity_ = 0;
    };
    struct Data {
        Buffer bytes;
        std::vector<std::uint32_t, RosterAllocator<std::uint32_t>> ends;
    };
    static constexpr std::size_t MaxBytes = UINT32_MAX;
    // The buffer, made or taken for this table alone before it changes.
    Data& Own();
    [[noreturn]] static void TooLarge();

    // Null while the table has never held a name.
    std::shared_ptr<Data> data_;
};

// A table's names read through two pointers, for loops that pass every name of a roster;
// good until the table changes.
class NameView {
public:
    explicit NameView(const NameTable& table)
        : bytes_(table.BytesData()), ends_(table.EndsData()), size_(table.size()) {}

    std::size_t size() const { return size_; }
    std::string_view operator[](std::size_t index) const {
        const std::uint32_t begin = index == 0 ? 0 : ends_[index - 1];
        return std::string_view(bytes_ + begin, ends_[index] - begin);
    }

private:
    const char* bytes_;
    const std::uint32_t* ends_;
    std::size_t size_;
};

inline void swap(NameTable& a, NameTable& b) noexcept {
    a.swap(b);
}

} // namespace kevrola
