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

// A file larger than a reader was allowed to take into memory; the message names the full path
// and the limit.
class EFileTooLarge : public std::runtime_error {
public:
    EFileTooLarge(const std::string& path, std::uint64_t limit)
        : std::runtime_error("Cannot read file " + path + ": it is larger than the limit of " +
                             SizeText(limit)),
          path_(path), limit_(limit) {}

    // For a front end that says it in the user's language.
    const std::string& Path() const { return path_; }
    std::uint64_t Limit() const { return limit_; }

    // "64 MiB (67108864 bytes)", or "1000 bytes" for a limit of no whole MiB.
    static std::string SizeText(std::uint64_t bytes) {
        constexpr std::uint64_t MiB = 1024 * 1024;
        if (bytes % MiB == 0 && bytes > 0)
            return std::to_string(bytes / MiB) + " MiB (" + std::to_string(bytes) + " bytes)";
        return std::to_string(bytes) + " bytes";
    }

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
