#pragma once

#include <QString>
#include <optional>

namespace kevrola::net {

// Where a status file lives. One set of rules reads the host and port wherever they come from,
// so that an address the command line accepts is one the client accepts too:
//
//   HOST, HOST:PORT, [IPv6], [IPv6]:PORT, or an IPv6 literal alone (then without a port);
//   each optionally after "http://" (any case).
//
// A host name goes through QUrl's ACE rules: an internationalised name becomes its "xn--" form,
// and a name those rules refuse (blanks, control characters, "@", empty labels, ...) is refused.
struct HttpAddress {
    QString host; // ASCII; without brackets for IPv6 literals
    quint16 port = 80;
    QString path; // starts with "/"

    // "host[:port]/path" as the client takes it. Surrounding whitespace is ignored. On failure
    // returns nullopt and, if error is given, a message that says what is wrong with the text.
    static std::optional<HttpAddress> Parse(const QString& text, QString* error = nullptr);

    // A status server as a user gives it: the forms above, with no path but, after "http://",
    // an optional "/" alone. The path is "/".
    static std::optional<HttpAddress> ParseServer(const QString& text, QString* error = nullptr);

    // "host[:port]/path", the port only when not 80; Parse() reads it back to the same address.
    QString ToString() const;
    // "host" or "host:port" as it goes into the Host header (the port only when not 80).
    QString HostHeader() const;
    // "host:port" for messages, always with the port.
    QString Endpoint() const;

    bool operator==(const HttpAddress& other) const {
        return host == other.host && port == other.port && path == other.path;
    }
};

// What ParseServer() takes, for usage messages.
QString ServerForms();

} // namespace kevrola::net
