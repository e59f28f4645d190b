// Feeds arbitrary text (read as UTF-8) to the address parser as a user would type it for
// --server, and checks it against a small model of the forms it must take: HOST, HOST:PORT,
// [IPv6], [IPv6]:PORT, an IPv6 literal alone, each optionally after "http://" or "https://"
// (port 443 unless given) with one "/" after it; host names in QUrl's ACE form. Then checks what
// the option check and the client must agree on: an accepted server reads back through the client's
// parser to the same address, the same text with a path is accepted by the client exactly when the
// option check accepts it, and the request built from it is one request line and one Host line.
//
// The same text is also taken as the Location of a redirect from a plain and from a TLS
// address: what it resolves to must be an address the client reads back the same, with a
// request of those two lines.

#include "net/HttpAddress.h"
#include "net/HttpRequest.h"
#include "net/Redirect.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QString>
#include <QUrl>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

using kevrola::net::BuildRequest;
using kevrola::net::HttpAddress;
using kevrola::net::Method;

namespace {

[[noreturn]] void Fail(const char* what, const QString& input) {
    std::fprintf(stderr, "fuzz_http_address: %s\n  input: %s\n", what,
                 input.toUtf8().toPercentEncoding(" :/[]@.").constData());
    std::abort();
}

constexpr std::size_t MaxInputBytes = 1024;

struct Server {
    QString host;
    int port = 80;
    bool tls = false;
};

// Anchored with \A and \z throughout: "$" would also match before a last line break, which
// has no place in an address.
bool IsIpv6(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("\\A[0-9A-Fa-f:.]+\\z"));
    QHostAddress address;
    return digits.match(text).hasMatch() && address.setAddress(text) &&
           address.protocol() == QAbstractSocket::IPv6Protocol;
}

std::optional<int> Port(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("\\A[0-9]{1,5}\\z"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int port = text.toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

std::optional<Server> Model(const QString& input) {
    QString text = input.trimmed();
    static const QRegularExpression scheme(QStringLiteral("\\Ahttp(s?)://"),
                                           QRegularExpression::CaseInsensitiveOption);
    Server server;
    const QRegularExpressionMatch schemeMatch = scheme.match(text);
    if (schemeMatch.hasMatch()) {
        server.tls = !schemeMatch.captured(1).isEmpty();
        server.port = server.tls ? 443 : 80;
        text = text.mid(schemeMatch.capturedLength());
        if (text.endsWith(u'/'))
            text.chop(1);
    } else if (text.contains(QStringLiteral("://"))) {
        return std::nullopt;
    }
    if (text.contains(u'/'))
        return std::nullopt;

    static const QRegularExpression bracketed(QStringLiteral("\\A\\[([^\\]]*)\\](?::(.*))?\\z"),
                                              QRegularExpression::DotMatchesEverythingOption);
    if (text.startsWith(u'[')) {
        const QRegularExpressionMatch m = bracketed.match(text);
        if (!m.hasMatch() || !IsIpv6(m.captured(1)))
            return std::nullopt;
        server.host = m.captured(1);
        if (m.capturedStart(2) >= 0) {
            const std::optional<int> port = Port(m.captured(2));
            if (!port)
                return std::nullopt;
            server.port = *port;
        }
        return server;
    }
    const qsizetype colons = text.count(u':');
    if (colons >= 2) {
        if (!IsIpv6(text))
            return std::nullopt;
        server.host = text;
        return server;
    }
    QString name = text;
    if (colons == 1) {
        name = text.section(u':', 0, 0);
        const std::optional<int> port = Port(text.section(u':', 1));
        if (!port)
            return std::nullopt;
        server.port = *port;
    }
    server.host = QString::fromLatin1(QUrl::toAce(name));
    if (server.host.isEmpty())
        return std::nullopt;
    return server;
}

void CheckRequest(const HttpAddress& address, const QString& input) {
    for (QChar c : address.host) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f || c == u'/' || c == u'@' || c == u'?' ||
            c == u'#' || c == u'[' || c == u']')
            Fail("the host holds a character that has no place in a Host header", input);
    }
    const QByteArray request = BuildRequest(Method::Get, address);
    const QByteArray expected = "GET " + address.path.toLatin1() +
                                " HTTP/1.0\r\nHost: " + address.HostHeader().toLatin1() +
                                "\r\n\r\n";
    if (request != expected || request.count("\r\n") != 3 || request.count('\n') != 3)
        Fail("the request is more than a request line and a Host line", input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > MaxInputBytes)
        return 0;
    const QString input =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    QString error;
    std::optional<HttpAddress> server = HttpAddress::ParseServer(input, &error);
    const std::optional<Server> expected = Model(input);
    if (server.has_value() != expected.has_value())
        Fail(server ? "accepted what the model refuses" : "refused what the model accepts", input);
    if (!server) {
        if (!error.startsWith(QStringLiteral("invalid address \"")))
            Fail("a refusal without its message", input);
    } else {
        if (server->host != expected->host || server->port != expected->port ||
            server->tls != expected->tls || server->path != QStringLiteral("/"))
            Fail("the address differs from the model's", input);
        server->path = QStringLiteral("/status/server.dat");
        const std::optional<HttpAddress> client = HttpAddress::Parse(server->ToString());
        if (!client || !(*client == *server))
            Fail("the client reads the accepted server back differently", input);
        CheckRequest(*server, input);
    }

    // The option check and the client take the host and port by the same rules.
    const QString trimmed = input.trimmed();
    if (!trimmed.contains(u'/')) {
        const std::optional<HttpAddress> withPath =
            HttpAddress::Parse(trimmed + QStringLiteral("/status/server.dat"));
        if (withPath.has_value() != server.has_value() || (withPath && !(*withPath == *server)))
            Fail("the client and the option check disagree", input);
    }

    // Whatever the client accepts in its own form, it reads back the same.
    if (const std::optional<HttpAddress> address = HttpAddress::Parse(input)) {
        for (QChar c : address->path) {
            if (c.unicode() <= 0x20 || c.unicode() >= 0x7f)
                Fail("the path holds a character that would break the request line", input);
        }
        const std::optional<HttpAddress> again = HttpAddress::Parse(address->ToString());
        if (!again || !(*again == *address))
            Fail("the client's address does not read back the same", input);
        CheckRequest(*address, input);
    }

    for (const char* base : {"game.example:8155/status/server.dat", "https://game.example/a/b"}) {
        const std::optional<HttpAddress> from = HttpAddress::Parse(QLatin1String(base));
        QString why;
        const std::optional<HttpAddress> next =
            kevrola::net::ResolveLocation(*from, input.toUtf8(), &why);
        if (!next) {
            if (why.isEmpty())
                Fail("a Location refused without a reason", input);
            continue;
        }
        if (next->host.isEmpty() || !next->path.startsWith(u'/'))
            Fail("a Location led to an address without host or path", input);
        const std::optional<HttpAddress> again = HttpAddress::Parse(next->ToString());
        if (!again || !(*again == *next))
            Fail("a Location's address does not read back the same", input);
        CheckRequest(*next, input);
    }
    return 0;
}
