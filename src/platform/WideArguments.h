#pragma once

#include <string>
#include <vector>

namespace kevrola {

// The program's command line, each argument in UTF-8. On Windows the argv that main() gets is
// in the ANSI code page, which cannot hold every letter a folder's name may have (Cyrillic on
// a Western system): those arrive as '?'. Windows keeps the command line in UTF-16 too, and
// this reads it from there. Empty elsewhere, and where Windows cannot split it, so that the
// caller falls back on argv.
std::vector<std::string> WideArguments();

} // namespace kevrola
