#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>
#include <optional>

namespace kevrola::net {

// Why the server's certificate was refused, in words a user can act on: "certificate for
// game.example is not trusted", "... expired on 2026-01-31", "... is issued for other.example".
// The first error that names such a reason wins; others fall back to Qt's own description.
QString DescribeTlsErrors(const QList<QSslError>& errors, const QString& host);

// Why a certificate the TLS library accepted is still not one for host, or empty when it is.
// Only its subjectAltName counts, as in browsers and Go: a DNS entry for a name (a wildcard only
// as the whole first of three or more labels, standing for one label), an IP address entry for
// an address. The common name, which the library still matches, names nothing here.
QString CertificateNameRefusal(const QSslCertificate& certificate, const QString& host);

// The certificates of a PEM file, to be trusted besides the system's. None, with the reason in
// error, for a file that cannot be read or holds no certificate.
std::optional<QList<QSslCertificate>> LoadCaFile(const QString& path, QString* error = nullptr);

// The system's store with the extra certificates added; verification and the host name check
// stay on in every case.
QSslConfiguration TlsConfiguration(const QList<QSslCertificate>& extraCaCertificates);

} // namespace kevrola::net
