#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>

namespace kevrola {

// Turns the program's own UTF-8 path text into a path the platform can open.
std::filesystem::path NativePath(const std::string& utf8Path);

inline constexpr std::uint64_t NoSizeLimit = std::numeric_limits<std::uint64_t>::max();

// The whole file as bytes; throws EFOpenError naming the path when it cannot
// be opened or read, and EFileTooLarge when it holds more than maxBytes, which
// it finds before it has taken more than maxBytes and one read's worth.
std::string ReadWholeFile(const std::string& path, std::uint64_t maxBytes = NoSizeLimit);

// fopen() for a UTF-8 path on every platform; null on failure, errno set.
std::FILE* OpenFile(const std::string& utf8Path, const char* mode);

} // namespace kevrola
