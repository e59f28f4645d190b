#pragma once

#include "platform/HeldFolder.h"

#include <cstdio>
#include <string>

namespace kevrola {

// fopen() with `mode` for a file of the data folder, taking only a regular
// file whose name is no symbolic link: a link planted there would send the
// history into a file elsewhere, and a pipe would block the open for good,
// out of reach of SIGTERM. A file in a folder that is held (HeldFolder) is
// opened relative to it; any other by its path, the same way. Null on
// failure, with the reason in `reason` when it is given. A core FileOpener.
std::FILE* OpenRegularFile(const std::string& utf8Path, const char* mode, std::string* reason);

// The same as a descriptor (a C runtime one on Windows), -1 on failure: for
// readers that take a descriptor (QFile::open(int)).
int OpenRegularDescriptor(const std::string& utf8Path, FileAccess access, std::string* reason);

} // namespace kevrola
