#include "net/HttpAddress.h"

#include "net/Failure.h"
#include "net/VisibleText.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QUrl>

namespace kevrola::net {

namespace {

// The catalogue's context for the address parser's messages.
struct AddressText {
    Q_DECLARE_TR_FUNCTIONS(kevrola::net::AddressText)
};

const QLatin1String HttpScheme("http://");
const QLatin1String HttpsScheme("https://");

// Addresses come from the settings file too, which may hold anything.
QString Shown(const QString& text) {
    return Visible(text, QuotedValueChars);
}

struct Authority {
    QString host;
    std::optional<quint16> port;
};

// The path goes verbatim into the request line; anything outside printable ASCII (spaces, CR,
// LF, non-ASCII) would corrupt it or smuggle extra header lines, so such text is refused.
bool IsPrintableAscii(QStringView text) {
    for (QChar c : text) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f)
            return false;
    }
    return true;
}

// Only the characters an IPv6 literal is written with: QHostAddress alone would also take a
// zone ("%eth0"), which has no place in a Host header.
bool IsIpv6Literal(const QString& text) {
    for (QChar c : text) {
        const bool hex =
            (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex && c != u':' && c != u'.')
            return false;
    }
    QHostAddress address;
    return address.setAddress(text) && address.protocol() == QAbstractSocket::IPv6Protocol;
}

std::optional<quint16> ParsePort(QStringView text) {
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    uint port = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        port = port * 10 + (c.unicode() - u'0');
    }
    if (port == 0 || port > 65535)
        return std::nullopt;
    return static_cast<quint16>(port);
}

std::optional<Authority> ParseAuthority(const QString& text, QString* why) {
    Authority authority;
    QString portText;
    bool hasPort = false;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0)
            return Fail<Authority>(why, AddressText::tr("unterminated \"[\" in the host"));
        authority.host = text.mid(1, close - 1);
        if (!IsIpv6Literal(authority.host))
            return Fail<Authority>(why, AddressText::tr("\"%1\" in brackets is no IPv6 address")
                                            .arg(Shown(authority.host)));
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                return Fail<Authority>(why, AddressText::tr("unexpected text after \"]\""));
            hasPort = true;
            portText = rest.mid(1);
        }
    } else if (text.count(u':') > 1) {
        // Without brackets, a second colon can only belong to an IPv6 literal, which then
        // takes every colon: there is no room for a port.
        if (!IsIpv6Literal(text))
            return Fail<Authority>(why, AddressText::tr("more than one \":\" and no IPv6 address "
                                                        "(write [IPv6]:PORT for a port)"));
        authority.host = text;
    } else {
        const qsizetype colon = text.indexOf(u':');
        authority.host = colon < 0 ? text : text.left(colon);
        if (colon >= 0) {
            hasPort = true;
            portText = text.mid(colon + 1);
        }
        if (authority.host.isEmpty())
            return Fail<Authority>(why, AddressText::tr("empty host"));
        // Also what makes "Bücher.example" the "xn--bcher-kva.example" that DNS knows.
        const QByteArray ace = QUrl::toAce(authority.host);
        if (ace.isEmpty())
            return Fail<Authority>(
                why, AddressText::tr("\"%1\" is no valid host name").arg(Shown(authority.host)));
        authority.host = QString::fromLatin1(ace);
    }

    if (hasPort) {
        const std::optional<quint16> port = ParsePort(portText);
        if (!port)
            return Fail<Authority>(
                why, AddressText::tr("bad port \"%1\" (expected 1 to 65535)").arg(Shown(portText)));
        authority.port = *port;
    }
    return authority;
}

// The text after "http://" or "https://", or the text itself without a scheme; nullopt for
// another scheme.
std::optional<QString> WithoutScheme(const QString& text, bool* hadScheme, bool* tls,
                                     QString* why) {
    *tls = text.startsWith(HttpsScheme, Qt::CaseInsensitive);
    if (*tls) {
        *hadScheme = true;
        return text.mid(HttpsScheme.size());
    }
    *hadScheme = text.startsWith(HttpScheme, Qt::CaseInsensitive);
    if (*hadScheme)
        return text.mid(HttpScheme.size());
    // Only before the path: "://" may well come up in a query.
    const qsizetype scheme = text.indexOf(QLatin1String("://"));
    if (scheme >= 0 && text.indexOf(u'/') == scheme + 1)
        return Fail<QString>(why, AddressText::tr("unsupported scheme \"%1\" (only http:// and "
                                                  "https:// are understood)")
                                      .arg(Shown(text.left(scheme))));
    return text;
}

std::optional<HttpAddress> Invalid(QString* error, const QString& text, const QString& why) {
    if (error)
        *error = AddressText::tr("invalid address \"%1\": %2").arg(Shown(text), why);
    return std::nullopt;
}

QString Bracketed(const QString& host) {
    return host.contains(u':') ? u'[' + host + u']' : host;
}

} // namespace

QString ServerForms() {
    return AddressText::tr("HOST, HOST:PORT, [IPv6]:PORT, an IPv6 address, http://HOST[:PORT] or "
                           "https://HOST[:PORT]");
}

std::optional<HttpAddress> HttpAddress::Parse(const QString& rawText, QString* error) {
    const QString text = rawText.trimmed();
    if (text.isEmpty())
        return Invalid(error, text, AddressText::tr("the address is empty"));
    QString why;
    bool hadScheme = false;
    bool tls = false;
    const std::optional<QString> rest = WithoutScheme(text, &hadScheme, &tls, &why);
    if (!rest)
        return Invalid(error, text, why);

    const qsizetype slash = rest->indexOf(u'/');
    if (slash < 0)
        return Invalid(error, text, AddressText::tr("no path (expected host[:port]/path)"));
    const std::optional<Authority> authority = ParseAuthority(rest->left(slash), &why);
    if (!authority)
        return Invalid(error, text, why);

    HttpAddress address;
    address.tls = tls;
    address.host = authority->host;
    address.port = authority->port.value_or(address.DefaultPort());
    address.path = rest->mid(slash);
    if (!IsPrintableAscii(address.path))
        return Invalid(error, text,
                       AddressText::tr("the path contains spaces or unusual characters"));
    return address;
}

std::optional<HttpAddress> HttpAddress::ParseServer(const QString& rawText, QString* error) {
    const QString text = rawText.trimmed();
    if (text.isEmpty())
        return Invalid(error, text, AddressText::tr("the address is empty"));
    QString why;
    bool hadScheme = false;
    bool tls = false;
    std::optional<QString> rest = WithoutScheme(text, &hadScheme, &tls, &why);
    if (!rest)
        return Invalid(error, text, why);
    // What a browser's address bar gives when the URL is copied.
    if (hadScheme && rest->endsWith(u'/'))
        rest->chop(1);
    const qsizetype slash = rest->indexOf(u'/');
    if (slash >= 0)
        return Invalid(error, text,
                       AddressText::tr("unexpected path \"%1\" (give the server only)")
                           .arg(Shown(rest->mid(slash))));
    const std::optional<Authority> authority = ParseAuthority(*rest, &why);
    if (!authority)
        return Invalid(error, text, why);

    HttpAddress address;
    address.tls = tls;
    address.host = authority->host;
    address.port = authority->port.value_or(address.DefaultPort());
    address.path = QStringLiteral("/");
    return address;
}

QString HttpAddress::ToString() const {
    return tls ? Url() : HostHeader() + path;
}

QString HttpAddress::Url() const {
    return (tls ? HttpsScheme : HttpScheme) + HostHeader() + path;
}

QString HttpAddress::HostHeader() const {
    return port == DefaultPort() ? Bracketed(host) : Endpoint();
}

QString HttpAddress::Endpoint() const {
    return Bracketed(host) + u':' + QString::number(port);
}

} // namespace kevrola::net
