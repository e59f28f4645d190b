#pragma once

#include "net/HttpAddress.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace kevrola::net {

// An HTTP proxy: plain HTTP goes through it as absolute-URI requests, HTTPS through CONNECT.
struct ProxyServer {
    QString host; // ASCII; without brackets for IPv6 literals
    quint16 port = 1080;
    QString user;     // empty: no credentials
    QString password; // only with a user

    // "host:port" and never the credentials: the one form a message may show.
    QString Endpoint() const;
    // "Basic ..." for Proxy-Authorization; empty without credentials.
    QByteArray Authorization() const;

    bool operator==(const ProxyServer& other) const {
        return host == other.host && port == other.port && user == other.user &&
               password == other.password;
    }
};

// [http://][user[:password]@]host[:port][/], as curl takes a proxy; port 1080 when none is given.
// The credentials end at the last "@", so a password may hold "/", "@" or "://" as it stands;
// "%" escapes are decoded in both. Messages never repeat the password.
std::optional<ProxyServer> ParseProxyUrl(const QString& text, QString* error = nullptr);

// Where the password stands in a proxy URL, read by the rules of ParseProxyUrl(): its first
// character and its length (0 for "user:@host"); nullopt for a text with none. Also for text
// that is no valid proxy URL, so that no message shows a password the user mistyped around.
struct TextSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};
std::optional<TextSpan> ProxyPasswordSpan(const QString& text);

// The proxy setting as the user gives it; empty in the settings file means Automatic.
struct ProxySetting {
    enum class Mode {
        Automatic, // the environment, as curl reads it, then the system's settings
        Direct,
        Given,
    };
    Mode mode = Mode::Automatic;
    ProxyServer server; // Given only
};

// "none" is Direct, an empty text Automatic, anything else a proxy URL.
std::optional<ProxySetting> ParseProxySetting(const QString& text, QString* error = nullptr);
// The text with the password of a proxy URL masked, for messages that repeat what was given.
QString MaskedProxyText(const QString& text);
// The text without the password of a proxy URL, the user name kept: what may be written into a
// file, which others may read and which outlives the run.
QString ProxyTextWithoutPassword(const QString& text);

using Environment = std::function<QString(const char* name)>;

// Which proxy the request to target takes, if any: the setting, or in automatic mode
// http_proxy (for http, lower case only, as curl has it), https_proxy or HTTPS_PROXY (for https),
// then all_proxy or ALL_PROXY, with no_proxy or NO_PROXY naming hosts to reach directly; without
// any of them the system's settings where the platform has them. A variable that is set but
// unusable fails the request: going around the proxy the user set could be worse than not going.
struct ProxyChoice {
    std::optional<ProxyServer> proxy;
    QString error; // non-empty: the request must fail with it
};
ProxyChoice ChooseProxy(const ProxySetting& setting, const HttpAddress& target,
                        const Environment& environment);
// Reads the process's environment.
Environment ProcessEnvironment();

// Whether no_proxy's list names the host: "*" names every host, a name names itself and its
// subdomains (a leading "." is ignored), an IP literal itself, ADDRESS/BITS a subnet.
bool NoProxyMatches(const QString& noProxy, const QString& host);

} // namespace kevrola::net
