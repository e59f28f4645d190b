#include "net/VisibleText.h"

#include <QByteArray>
#include <QChar>

namespace kevrola::net {

namespace {

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

// What is not seen but changes what is: the format characters (bidirectional overrides and
// isolates, which reorder the rest of a line, zero-width characters, the byte order mark, the
// tag characters that spell hidden ASCII) and the line and paragraph separators, which break
// a line where a message has none.
bool IsInvisible(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

QString Escaped(char32_t c) {
    if (c < 0xa0)
        return QStringLiteral("\\x%1").arg(static_cast<unsigned>(c), 2, 16, QLatin1Char('0'));
    if (c <= 0xffff)
        return QStringLiteral("\\u%1").arg(static_cast<unsigned>(c), 4, 16, QLatin1Char('0'));
    return QStringLiteral("\\U%1").arg(static_cast<unsigned>(c), 8, 16, QLatin1Char('0'));
}

} // namespace

QString Visible(const QString& text, qsizetype maxChars, LineBreaks lineBreaks) {
    const bool cut = maxChars >= 0 && text.size() > maxChars;
    qsizetype end = cut ? maxChars : text.size();
    // Never half of a surrogate pair.
    if (cut && end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    QString out;
    out.reserve(end + 1);
    for (qsizetype i = 0; i < end; ++i) {
        const QChar unit = text.at(i);
        char32_t c = unit.unicode();
        qsizetype units = 1;
        if (unit.isHighSurrogate() && i + 1 < end && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(unit, text.at(i + 1));
            units = 2;
        }
        const bool keep =
            c == u'\n' ? lineBreaks == LineBreaks::Keep : !IsControl(c) && !IsInvisible(c);
        if (keep)
            out.append(text.constData() + i, units);
        else
            out += Escaped(c);
        i += units - 1;
    }
    if (cut)
        out += QChar(0x2026);
    return out;
}

QByteArray VisibleLocal8Bit(const QByteArray& bytes) {
    // Nothing to escape is the common case, and costs no conversion.
    bool plain = true;
    for (const char b : bytes) {
        const auto c = static_cast<unsigned char>(b);
        if (c < 0x20 || c >= 0x7f) {
            plain = false;
            break;
        }
    }
    if (plain)
        return bytes;
    return Visible(QString::fromLocal8Bit(bytes)).toLocal8Bit();
}

} // namespace kevrola::net
