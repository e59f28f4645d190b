#include "net/VisibleText.h"

#include <QByteArray>

namespace kevrola::net {

namespace {

bool IsControl(char16_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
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
        const char16_t c = text.at(i).unicode();
        if (!IsControl(c) || (c == u'\n' && lineBreaks == LineBreaks::Keep))
            out += QChar(c);
        else
            out += QStringLiteral("\\x%1").arg(static_cast<unsigned>(c), 2, 16, QLatin1Char('0'));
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
