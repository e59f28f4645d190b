#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace kevrola {

// A table of names in order, their bytes in one buffer. A roster of a million
// names costs two allocations and four bytes a name beyond the name's own,
// where a string each would cost 32 bytes or more and, at the first poll, a
// million allocations. Names are read as views, valid until the table next
// changes.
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

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    // Const, so that assigning to a name, which a table of strings allows, does not compile
    // here and quietly change nothing.
    const std::string_view operator[](std::size_t index) const {
        const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
        return std::string_view(bytes_.data() + begin, ends_[index] - begin);
    }
    std::string_view front() const { return (*this)[0]; }
    std::string_view back() const { return (*this)[ends_.size() - 1]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, ends_.size()); }

    // Fails with std::length_error once the names' bytes would pass 4 GiB, which no status
    // file within the largest limit the program takes can reach.
    void push_back(std::string_view name);
    void emplace_back(std::string_view name) { push_back(name); }
    // Room for that many more names of that many bytes in all.
    void reserve(std::size_t names, std::size_t bytes);
    void clear();
    void swap(NameTable& other) noexcept;

    // Two tables are equal when their names are, in order: the same bytes split at the same
    // places, so one comparison of each buffer answers it.
    bool operator==(const NameTable& other) const {
        return ends_ == other.ends_ && bytes_ == other.bytes_;
    }
    bool operator!=(const NameTable& other) const { return !(*this == other); }

    std::vector<std::string> ToVector() const;

private:
    std::string bytes_;
    std::vector<std::uint32_t> ends_;
};

inline void swap(NameTable& a, NameTable& b) noexcept {
    a.swap(b);
}

} // namespace kevrola
