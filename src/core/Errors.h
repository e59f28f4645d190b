#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kevrola {

// A file that could not be opened for reading; the message names the full path.
class EFOpenError : public std::runtime_error {
public:
    explicit EFOpenError(const std::string& path)
        : std::runtime_error("Cannot open file " + path) {}
};

// A file larger than a reader was allowed to take into memory; what() names the full path and
// the limit in bytes. The poll cycle words it for the user from Path() and Limit(), in the
// user's language, so the rule for how a size reads lives in one place above the core.
class EFileTooLarge : public std::runtime_error {
public:
    EFileTooLarge(const std::string& path, std::uint64_t limit)
        : std::runtime_error("Cannot read file " + path + ": it is larger than the limit of " +
                             std::to_string(limit) + " bytes"),
          path_(path), limit_(limit) {}

    const std::string& Path() const { return path_; }
    std::uint64_t Limit() const { return limit_; }

private:
    std::string path_;
    std::uint64_t limit_;
};

// An indexed read of a string list outside its bounds.
class EListError : public std::runtime_error {
public:
    explicit EListError(long long index)
        : std::runtime_error("List index out of bounds (" + std::to_string(index) + ")") {}
};

} // namespace kevrola
