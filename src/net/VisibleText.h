#pragma once

#include <QString>

namespace kevrola::net {

// How long a value from a file or a server may be where a message quotes it.
inline constexpr qsizetype QuotedValueChars = 80;

enum class LineBreaks { Escape, Keep };

// Text that came from a server, a file or the command line, made safe to show
// on a terminal or in a message: every control character (C0, DEL and the C1
// range U+0080 to U+009F) shows as \x and two hex digits, as ls and git show
// them, so that no escape sequence reaches the terminal; line breaks too,
// unless kept. What is invisible and yet changes the text around it shows as
// \u and four hex digits (\U and eight past U+FFFF): the format characters
// (Unicode's category Cf: the bidirectional overrides and isolates that turn
// the rest of a line around, zero-width characters, the byte order mark, the
// tag characters) and the line and paragraph separators. Longer than maxChars
// (a negative value: no limit), the text is cut there and ends in "…".
QString Visible(const QString& text, qsizetype maxChars = -1,
                LineBreaks lineBreaks = LineBreaks::Escape);

// The same for bytes in the local 8-bit encoding, the way the console prints
// them; what is no text in that encoding shows as the replacement character.
QByteArray VisibleLocal8Bit(const QByteArray& bytes);

} // namespace kevrola::net
