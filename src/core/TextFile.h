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

// Opens a file like fopen() with `mode`; null on failure, with the system's
// reason in `reason` when it is given.
using FileOpener = std::FILE* (*)(const std::string& utf8Path, const char* mode,
                                  std::string* reason);

// fopen() for a UTF-8 path on every platform: what OpenFile() does until the
// program puts another opener in its place.
std::FILE* PlainOpenFile(const std::string& utf8Path, const char* mode, std::string* reason);

// Every file the core reads or appends to is opened through this one, so that
// the program can make all of them refuse what a plain fopen() would follow
// (a symbolic link, a pipe). Not for use while files are being opened.
void SetFileOpener(FileOpener opener);

// Opens through the opener in place; null on failure, with the reason in
// `reason` when it is given.
std::FILE* OpenFile(const std::string& utf8Path, const char* mode, std::string* reason = nullptr);

} // namespace kevrola
