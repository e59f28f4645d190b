#pragma once

#include <cstdio>
#include <string>

namespace kevrola {

// fopen() with `mode` for a file of the data folder, taking only a regular
// file whose name is no symbolic link: a link planted there would send the
// history into a file elsewhere, and a pipe would block the open for good,
// out of reach of SIGTERM. On Unix the open neither follows a link nor waits
// for a pipe's other end, and what it opened is looked at before it is used.
// On Windows, a plain _wfopen(). Null on failure, with the reason in `reason`
// when it is given. A core FileOpener.
std::FILE* OpenRegularFile(const std::string& utf8Path, const char* mode, std::string* reason);

} // namespace kevrola
