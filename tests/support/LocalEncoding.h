#pragma once

#include <string>
#include <string_view>

namespace kevrola::test {

// `text` in the local 8-bit encoding, the one the status file's names arrive in
// and the History tab reads log.txt with: the ANSI code page on Windows, UTF-8
// elsewhere. Gives the bytes QString::toLocal8Bit() gives on each platform, so
// the Windows test program, which has no Qt, can make a line as the desktop
// program writes it: on Windows a character the code page lacks becomes its
// default character, elsewhere an unpaired surrogate becomes U+FFFD. The
// program itself never needs it: Qt makes its bytes.
std::string ToLocal8Bit(std::u16string_view text);

} // namespace kevrola::test
