/*
 * Decodes local 8-bit bytes into a new QString, or into one reused buffer returned as a view.
 */
#include "monitor/LocalText.h"

namespace kevrola {

QString LocalText(std::string_view bytes) {
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QStringView LocalTextDecoder::operator()(std::string_view bytes) {
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // Sized by the decoder's worst case for this many bytes before appendToBuffer writes into it.
    buffer_.resize(decoder_.requiredSpace(view.size()));
    QChar* end = decoder_.appendToBuffer(buffer_.data(), view);
    return QStringView(buffer_.constData(), end - buffer_.constData());
}

} // namespace kevrola
