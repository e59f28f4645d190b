/*
 * Parses proxy settings and proxy URLs and picks the HTTP proxy for a target. ParseProxySetting
 * maps empty text, "none" or a URL to its mode; ParseProxyUrl splits a URL into scheme,
 * credentials, host and port with AuthorityStart and CredentialsEnd, which ProxyPasswordSpan also
 * uses to find the password for masking. ChooseProxy takes Direct and Given settings as they are,
 * and otherwise checks the no-proxy list, then the scheme's proxy variables, then the catch-all
 * ones, then the system setting on Windows and macOS.
 */
#include "net/ProxyChoice.h"

#include "net/Failure.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QRegularExpression>
#include <QUrl>

namespace kevrola::net {

namespace {

// Gives the free functions here a tr() under their own translation context.
struct ProxyText {
    Q_DECLARE_TR_FUNCTIONS(kevrola::net::ProxyText)
};

// A host with a colon is an IPv6 literal, bracketed so its port stays apart: ::1 with port 8080
// gives [::1]:8080.
QString Bracketed(const QString& host) {
    return host.contains(u':') ? u'[' + host + u']' : host;
}

bool IsSchemeChar(QChar c, bool first) {
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (first)
        return letter;
    return letter || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

// Where the part after "scheme://" begins, or the text's first character that is no blank
// when it starts with no scheme. Only a scheme's own characters may come before the "://": a
// "://" after a ":" or an "@" is inside the credentials.
qsizetype AuthorityStart(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    const qsizetype separator = text.indexOf(QLatin1String("://"), start);
    // No separator (-1) or one right at the start means no scheme, so "://x" counts as having
    // none.
    if (separator <= start)
        return start;
    for (qsizetype i = start; i < separator; ++i) {
        if (!IsSchemeChar(text.at(i), i == start))
            return start;
    }
    return separator + 3;
}

// The "@" that ends "user:password@": the last one, since a host has none. Whatever comes
// before it, a "/" or a "://" included, belongs to the credentials.
qsizetype CredentialsEnd(const QString& text, qsizetype start) {
    const qsizetype at = text.lastIndexOf(u'@');
    return at >= start ? at : -1;
}

// The first usable entry decides: a direct entry ends the search with none, even with an HTTP
// entry after it.
std::optional<ProxyServer> FromSystem(const HttpAddress& target) {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    const QList<QNetworkProxy> proxies =
        QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(QUrl(target.Url())));
    for (const QNetworkProxy& proxy : proxies) {
        // Only what the client speaks: an HTTP proxy, or none. SOCKS entries are passed over.
        if (proxy.type() == QNetworkProxy::NoProxy)
            return std::nullopt;
        if (proxy.type() == QNetworkProxy::HttpProxy && !proxy.hostName().isEmpty())
            return ProxyServer{proxy.hostName(), proxy.port(), proxy.user(), proxy.password()};
    }
#else
    // Elsewhere the environment is the system's setting, and curl's reading of it is taken.
    Q_UNUSED(target);
#endif
    return std::nullopt;
}

} // namespace

QString ProxyServer::Endpoint() const {
    return Bracketed(host) + u':' + QString::number(port);
}

// Empty without a user, so no credentials are sent; otherwise user:password in UTF-8,
// base64-encoded: user a with password b gives "Basic YTpi".
QByteArray ProxyServer::Authorization() const {
    if (user.isEmpty())
        return {};
    return "Basic " + (user + u':' + password).toUtf8().toBase64();
}

std::optional<ProxyServer> ParseProxyUrl(const QString& rawText, QString* error) {
    QString text = rawText.trimmed();
    // The masked form is made before parsing, so no error message shows the password.
    const QString shown = MaskedProxyText(text);
    auto invalid = [&](const QString& why) {
        return Fail<ProxyServer>(error, ProxyText::tr("invalid proxy \"%1\": %2").arg(shown, why));
    };
    if (text.isEmpty())
        return invalid(ProxyText::tr("the address is empty"));
    const qsizetype start = AuthorityStart(text);
    // The text is trimmed, so start is past 0 only after a scheme, which is everything before the
    // three-character separator.
    if (start > 0) {
        const QString scheme = text.left(start - 3);
        if (scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
            return invalid(ProxyText::tr("unsupported scheme \"%1\" (only http:// proxies are "
                                         "understood)")
                               .arg(scheme));
    }
    ProxyServer server;
    const qsizetype at = CredentialsEnd(text, start);
    if (at >= 0) {
        const QString credentials = text.mid(start, at - start);
        const qsizetype colon = credentials.indexOf(u':');
        // With no colon, left(-1) takes all of the credentials as the user and the password stays
        // empty.
        server.user = QUrl::fromPercentEncoding(credentials.left(colon).toUtf8());
        if (colon >= 0)
            server.password = QUrl::fromPercentEncoding(credentials.mid(colon + 1).toUtf8());
        if (server.user.isEmpty())
            return invalid(ProxyText::tr("credentials without a user name"));
    }
    text = text.mid(at >= 0 ? at + 1 : start);
    if (text.endsWith(u'/'))
        text.chop(1);
    // The host and port follow the same rules as a status server's.
    QString why;
    const std::optional<HttpAddress> address = HttpAddress::ParseServer(text, &why);
    if (!address)
        return invalid(ProxyText::tr("bad host or port"));
    server.host = address->host;
    // ParseServer's port is taken only when one was written, after "]:" for a bracketed host or
    // after a single colon for a plain one; otherwise the port is 1080.
    const bool hasPort =
        text.startsWith(u'[') ? text.contains(QLatin1String("]:")) : text.count(u':') == 1;
    server.port = hasPort ? address->port : 1080;
    return server;
}

std::optional<TextSpan> ProxyPasswordSpan(const QString& text) {
    const qsizetype start = AuthorityStart(text);
    const qsizetype at = CredentialsEnd(text, start);
    if (at < 0)
        return std::nullopt;
    const qsizetype colon = text.indexOf(u':', start);
    if (colon < 0 || colon > at)
        return std::nullopt;
    return TextSpan{colon + 1, at - colon - 1};
}

namespace {

// The text with ":password" of a proxy URL's credentials replaced by `password`, which
// includes its colon when not empty; the text as it is when it has none.
QString WithPassword(const QString& text, const QString& password) {
    const std::optional<TextSpan> span = ProxyPasswordSpan(text);
    if (!span)
        return text;
    // left(start - 1) stops before the colon, so the colon goes with the password: "u:pw@h" with
    // ":***" gives "u:***@h", with empty text "u@h".
    return text.left(span->start - 1) + password + text.mid(span->start + span->length);
}

} // namespace

QString MaskedProxyText(const QString& text) {
    return WithPassword(text, QStringLiteral(":***"));
}

QString ProxyTextWithoutPassword(const QString& text) {
    return WithPassword(text, QString());
}

std::optional<ProxySetting> ParseProxySetting(const QString& rawText, QString* error) {
    const QString text = rawText.trimmed();
    ProxySetting setting;
    // Empty text is no error: the setting returned is the default-made one.
    if (text.isEmpty())
        return setting;
    if (text.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
        setting.mode = ProxySetting::Mode::Direct;
        return setting;
    }
    const std::optional<ProxyServer> server = ParseProxyUrl(text, error);
    if (!server)
        return std::nullopt;
    setting.mode = ProxySetting::Mode::Given;
    setting.server = *server;
    return setting;
}

Environment ProcessEnvironment() {
    // Reads the live process environment at each call, not a copy taken now.
    return [](const char* name) { return qEnvironmentVariable(name); };
}

bool NoProxyMatches(const QString& noProxy, const QString& rawHost) {
    const QString host = rawHost.toLower();
    QHostAddress hostAddress;
    // Whether the host is an address decides all matching below: an address matches only address
    // or subnet entries, a name only name entries.
    const bool hostIsIp = hostAddress.setAddress(host);
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    // Entries are split on commas and blanks with empties dropped; a "*" anywhere matches every
    // host.
    for (QString entry : noProxy.split(separators, Qt::SkipEmptyParts)) {
        entry = entry.toLower();
        if (entry == QLatin1String("*"))
            return true;
        if (entry.startsWith(u'[')) {
            const qsizetype close = entry.indexOf(u']');
            // Brackets are taken off an IPv6 entry and anything after "]", such as a port, is
            // dropped; with no "]" only the "[" goes.
            entry = entry.mid(1, close < 0 ? -1 : close - 1);
        }
        if (hostIsIp) {
            if (entry.contains(u'/')) {
                const QPair<QHostAddress, int> subnet = QHostAddress::parseSubnet(entry);
                // second is -1 for an entry that does not parse as a subnet, so it matches
                // nothing.
                if (subnet.second >= 0 && hostAddress.isInSubnet(subnet))
                    return true;
                continue;
            }
            QHostAddress entryAddress;
            if (entryAddress.setAddress(entry) && entryAddress.isEqual(hostAddress))
                return true;
            continue;
        }
        // A port after a name is curl's too; it does not narrow the match here.
        const qsizetype colon = entry.indexOf(u':');
        if (colon >= 0)
            entry.truncate(colon);
        // Leading dots are dropped, so ".example.org" and "example.org" alike match example.org
        // and a.example.org but not badexample.org.
        while (entry.startsWith(u'.'))
            entry.remove(0, 1);
        if (entry.isEmpty())
            continue;
        if (host == entry || host.endsWith(u'.' + entry))
            return true;
    }
    return false;
}

ProxyChoice ChooseProxy(const ProxySetting& setting, const HttpAddress& target,
                        const Environment& environment) {
    ProxyChoice choice;
    if (setting.mode == ProxySetting::Mode::Direct)
        return choice;
    if (setting.mode == ProxySetting::Mode::Given) {
        choice.proxy = setting.server;
        return choice;
    }
    // A variable counts only when it holds non-blank text; the first name that does wins, so lower
    // case comes before upper case.
    auto first = [&](std::initializer_list<const char*> names) -> std::pair<const char*, QString> {
        for (const char* name : names) {
            const QString value = environment(name);
            if (!value.trimmed().isEmpty())
                return {name, value};
        }
        return {nullptr, QString()};
    };
    const auto noProxy = first({"no_proxy", "NO_PROXY"});
    if (noProxy.first && NoProxyMatches(noProxy.second, target.host))
        return choice;
    // A plain HTTP target reads only the lower-case variable; a TLS target reads both cases.
    auto found = target.tls ? first({"https_proxy", "HTTPS_PROXY"}) : first({"http_proxy"});
    if (!found.first)
        found = first({"all_proxy", "ALL_PROXY"});
    if (!found.first) {
        // FromSystem gives none off Windows and macOS, and the target then goes direct.
        choice.proxy = FromSystem(target);
        return choice;
    }
    QString why;
    choice.proxy = ParseProxyUrl(found.second, &why);
    // A value that does not parse gives no proxy and an error naming the variable, with the URL
    // only in ParseProxyUrl's masked form.
    if (!choice.proxy)
        choice.error =
            ProxyText::tr("%1 in the environment: %2").arg(QLatin1String(found.first), why);
    return choice;
}

} // namespace kevrola::net
