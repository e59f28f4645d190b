#pragma once

#include <stdexcept>
#include <string>

namespace kevrola {

// A file that could not be opened for reading; the message names the full path.
class EFOpenError : public std::runtime_error {
public:
    explicit EFOpenError(const std::string& path)
        : std::runtime_error("Cannot open file " + path) {}
};

// An indexed read of a string list outside its bounds.
class EListError : public std::runtime_error {
public:
    explicit EListError(long long index)
        : std::runtime_error("List index out of bounds (" + std::to_string(index) + ")") {}
};

} // namespace kevrola
