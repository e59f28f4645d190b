#pragma once

#include <QString>
#include <QStringDecoder>
#include <QStringView>
#include <string_view>

namespace kevrola {

// Bytes of the local 8-bit encoding (a name from the status file, a line of
// log.txt) as text to show. Each piece is decoded on its own, so a broken
// sequence at the end of one never spills into the next.
QString LocalText(std::string_view bytes);

// The same for many pieces in a row, as a screenful of lines is drawn: one
// buffer reused, no string made per piece. A view lives until the next call.
class LocalTextDecoder {
public:
    QStringView operator()(std::string_view bytes);

private:
    QStringDecoder decoder_{QStringDecoder::System, QStringDecoder::Flag::Stateless};
    QString buffer_;
};

} // namespace kevrola
