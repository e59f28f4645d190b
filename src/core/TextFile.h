#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace kevrola {

// Turns the program's own UTF-8 path text into a path the platform can open.
std::filesystem::path NativePath(const std::string& utf8Path);

// The whole file as bytes; throws EFOpenError naming the path when it cannot
// be opened or read.
std::string ReadWholeFile(const std::string& path);

// fopen() for a UTF-8 path on every platform; null on failure, errno set.
std::FILE* OpenFile(const std::string& utf8Path, const char* mode);

} // namespace kevrola
