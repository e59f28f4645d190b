#pragma once

#include <string>
#include <string_view>

namespace kevrola {

// `text` in the local 8-bit encoding, the one the status file's names arrive in
// and the History tab reads log.txt with: the ANSI code page on Windows, UTF-8
// elsewhere. Gives the bytes QString::toLocal8Bit() gives on each platform, so
// a Qt-free build can show what the desktop program writes: on Windows a
// character the code page lacks becomes its default character, elsewhere an
// unpaired surrogate becomes U+FFFD.
std::string ToLocal8Bit(std::u16string_view text);

} // namespace kevrola
