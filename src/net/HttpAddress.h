#pragma once

#include <QString>
#include <optional>

namespace kevrola::net {

// Where a status file lives: "host[:port]/path", without a scheme. A bracketed IPv6 literal
// ("[::1]:8155/status.txt") is accepted as the host.
struct HttpAddress {
    QString host; // without brackets for IPv6 literals
    quint16 port = 80;
    QString path; // starts with "/"

    // Surrounding whitespace is ignored. On failure returns nullopt and, if error is given,
    // a message that says what is wrong with the text.
    static std::optional<HttpAddress> Parse(const QString& text, QString* error = nullptr);

    // "host" or "host:port" as it goes into the Host header (the port only when not 80).
    QString HostHeader() const;
    // "host:port" for messages, always with the port.
    QString Endpoint() const;
};

} // namespace kevrola::net
