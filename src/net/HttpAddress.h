#pragma once

#include <QString>
#include <optional>

namespace kevrola::net {

// Where a status file lives. One set of rules reads the host and port wherever they come from,
// so that an address the command line accepts is one the client accepts too:
//
//   HOST, HOST:PORT, [IPv6], [IPv6]:PORT, or an IPv6 literal alone (then without a port);
//   each optionally after "http://" or "https://" (any case). Only "https://" selects TLS, and
//   with it the default port 443; every other form is plain HTTP on port 80 unless told.
//
// A host name goes through QUrl's ACE rules: an internationalised name becomes its "xn--" form,
// and a name those rules refuse (blanks, control characters, "@", empty labels, ...) is refused.
struct HttpAddress {
    QString host; // ASCII; without brackets for IPv6 literals
    quint16 port = 80;
    QString path; // starts with "/"
    bool tls = false;

    quint16 DefaultPort() const { return tls ? 443 : 80; }

    // "host[:port]/path" as the client takes it. Surrounding whitespace is ignored. On failure
    // returns nullopt and, if error is given, a message that says what is wrong with the text.
    static std::optional<HttpAddress> Parse(const QString& text, QString* error = nullptr);

    // A status server as a user gives it: the forms above, with no path but, after "http://",
    // an optional "/" alone. The path is "/".
    static std::optional<HttpAddress> ParseServer(const QString& text, QString* error = nullptr);

    // "host[:port]/path", the port only when not the default; Parse() reads it back to the same
    // address. A TLS address keeps its "https://", a plain one has no scheme.
    QString ToString() const;
    // "http://..." or "https://...", for messages and absolute-URI requests.
    QString Url() const;
    // "host" or "host:port" as it goes into the Host header (the port only when not the
    // default).
    QString HostHeader() const;
    // "host:port" for messages, always with the port.
    QString Endpoint() const;

    bool operator==(const HttpAddress& other) const {
        return host == other.host && port == other.port && path == other.path && tls == other.tls;
    }
};

// What ParseServer() takes, for usage messages.
QString ServerForms();

} // namespace kevrola::net
