#include "net/HttpAddress.h"

namespace kevrola::net {

namespace {

// Host and path go verbatim into the request; anything outside printable ASCII (spaces, CR, LF,
// non-ASCII) would corrupt it or smuggle extra header lines, so such text is refused.
bool IsPrintableAscii(QStringView text) {
    for (QChar c : text) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f)
            return false;
    }
    return true;
}

std::optional<HttpAddress> Fail(QString* error, const QString& text, const QString& why) {
    if (error)
        *error = QStringLiteral("invalid address \"%1\": %2").arg(text, why);
    return std::nullopt;
}

QString Bracketed(const QString& host) {
    return host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
}

} // namespace

std::optional<HttpAddress> HttpAddress::Parse(const QString& rawText, QString* error) {
    const QString text = rawText.trimmed();
    if (text.isEmpty())
        return Fail(error, text, QStringLiteral("the address is empty"));
    if (text.contains(QLatin1String("://")))
        return Fail(error, text, QStringLiteral("give host[:port]/path without a scheme"));

    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return Fail(error, text, QStringLiteral("no path (expected host[:port]/path)"));

    const QString authority = text.left(slash);
    HttpAddress address;
    address.path = text.mid(slash);

    QString portText;
    bool hasPort = false;
    if (authority.startsWith(QLatin1Char('['))) {
        const qsizetype close = authority.indexOf(QLatin1Char(']'));
        if (close < 0)
            return Fail(error, text, QStringLiteral("unterminated \"[\" in the host"));
        address.host = authority.mid(1, close - 1);
        const QString rest = authority.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return Fail(error, text, QStringLiteral("unexpected text after \"]\""));
            hasPort = true;
            portText = rest.mid(1);
        }
    } else {
        const qsizetype colon = authority.indexOf(QLatin1Char(':'));
        address.host = colon < 0 ? authority : authority.left(colon);
        if (colon >= 0) {
            hasPort = true;
            portText = authority.mid(colon + 1);
        }
    }

    if (address.host.isEmpty())
        return Fail(error, text, QStringLiteral("empty host"));
    if (!IsPrintableAscii(address.host))
        return Fail(error, text, QStringLiteral("the host contains spaces or unusual characters"));

    if (hasPort) {
        bool digitsOnly = !portText.isEmpty() && portText.size() <= 5;
        for (QChar c : portText)
            digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const uint port = digitsOnly ? portText.toUInt() : 0;
        if (port == 0 || port > 65535)
            return Fail(error, text,
                        QStringLiteral("bad port \"%1\" (expected 1 to 65535)").arg(portText));
        address.port = static_cast<quint16>(port);
    }

    if (!IsPrintableAscii(address.path))
        return Fail(error, text, QStringLiteral("the path contains spaces or unusual characters"));

    return address;
}

QString HttpAddress::HostHeader() const {
    return port == 80 ? Bracketed(host) : Endpoint();
}

QString HttpAddress::Endpoint() const {
    return Bracketed(host) + QLatin1Char(':') + QString::number(port);
}

} // namespace kevrola::net
