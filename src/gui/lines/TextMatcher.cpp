/*
 * Tests whether a line contains a needle, ignoring case, by a quick ASCII path when line and
 * folded needle are both ASCII, and by Qt's own comparison otherwise.
 */
#include "gui/lines/TextMatcher.h"

#include <algorithm>

namespace kevrola {

namespace {

bool IsAscii(QStringView text) {
    // OR-ing every code unit leaves a value under 0x80 only when each unit is under it, so one
    // pass decides with no branch per character.
    char16_t any = 0;
    for (const QChar c : text)
        any |= c.unicode();
    return any < 0x80;
}

char16_t AsciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

} // namespace

TextMatcher::TextMatcher(const QString& needle)
    : needle_(needle), folded_(needle.toCaseFolded()), asciiNeedle_(IsAscii(folded_)) {}

bool TextMatcher::Matches(QStringView text) const {
    if (needle_.isEmpty())
        return true;
    if (!IsAscii(text))
        return text.contains(needle_, Qt::CaseInsensitive);
    // ASCII folds to ASCII: a needle that does not cannot be in the line.
    if (!asciiNeedle_ || text.size() < folded_.size())
        return false;
    const char16_t* const begin = text.utf16();
    const char16_t* const end = begin + text.size();
    const auto* const needle = reinterpret_cast<const char16_t*>(folded_.utf16());
    const char16_t* const needleEnd = needle + folded_.size();
    // Only the line's character is lowered: the folded needle is already lower case, so "Error" in
    // the line matches "error" folded from "ERROR".
    return std::search(begin, end, needle, needleEnd,
                       [](char16_t a, char16_t b) { return AsciiLower(a) == b; }) != end;
}

} // namespace kevrola
