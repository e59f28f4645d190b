#include "net/TlsFailure.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QSslSocket>
#include <QStringList>
#include <QUrl>

namespace kevrola::net {

namespace {

struct TlsText {
    Q_DECLARE_TR_FUNCTIONS(kevrola::net::TlsText)
};

// The names a certificate is good for, as a user would look them up.
QString CertifiedNames(const QSslCertificate& certificate) {
    QStringList names;
    const auto alternatives = certificate.subjectAlternativeNames();
    for (auto it = alternatives.cbegin(); it != alternatives.cend(); ++it) {
        if (it.key() == QSsl::DnsEntry || it.key() == QSsl::IpAddressEntry)
            names << it.value();
    }
    if (names.isEmpty())
        names = certificate.subjectInfo(QSslCertificate::CommonName);
    names.removeDuplicates();
    return names.isEmpty() ? TlsText::tr("no name") : names.join(QStringLiteral(", "));
}

QString Describe(const QSslError& error, const QString& host) {
    switch (error.error()) {
    case QSslError::CertificateExpired:
        return TlsText::tr("certificate for %1 expired on %2")
            .arg(host, error.certificate().expiryDate().toUTC().toString(Qt::ISODate));
    case QSslError::CertificateNotYetValid:
        return TlsText::tr("certificate for %1 is not valid before %2")
            .arg(host, error.certificate().effectiveDate().toUTC().toString(Qt::ISODate));
    case QSslError::HostNameMismatch:
        return TlsText::tr("certificate for %1 is issued for %2")
            .arg(host, CertifiedNames(error.certificate()));
    case QSslError::SelfSignedCertificate:
        return TlsText::tr("certificate for %1 is not trusted: it is self-signed (trust it with "
                           "--ca-file)")
            .arg(host);
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
        return TlsText::tr("certificate for %1 is not trusted: no trusted authority issued it "
                           "(trust its authority with --ca-file)")
            .arg(host);
    case QSslError::CertificateRevoked:
        return TlsText::tr("certificate for %1 has been revoked").arg(host);
    default:
        return QString();
    }
}

bool NameMatches(QString pattern, const QString& host) {
    pattern = pattern.toLower();
    if (pattern.endsWith(u'.'))
        pattern.chop(1);
    if (!pattern.startsWith(QLatin1String("*.")))
        return !pattern.contains(u'*') && pattern == host;
    const QString parent = pattern.mid(2);
    // "*.example" would stand for every name under a top-level domain.
    if (parent.contains(u'*') || !parent.contains(u'.'))
        return false;
    const qsizetype dot = host.indexOf(u'.');
    return dot > 0 && QStringView(host).mid(dot + 1) == parent;
}

} // namespace

QString CertificateNameRefusal(const QSslCertificate& certificate, const QString& rawHost) {
    const QHostAddress address(rawHost);
    QString host = QString::fromLatin1(QUrl::toAce(rawHost)).toLower();
    if (host.endsWith(u'.'))
        host.chop(1);
    const auto alternatives = certificate.subjectAlternativeNames();
    bool namesAny = false;
    bool addressAsName = false;
    for (auto it = alternatives.cbegin(); it != alternatives.cend(); ++it) {
        if (it.key() == QSsl::IpAddressEntry) {
            namesAny = true;
            if (!address.isNull() &&
                QHostAddress(it.value()).isEqual(address, QHostAddress::StrictConversion))
                return QString();
        } else if (it.key() == QSsl::DnsEntry) {
            namesAny = true;
            if (address.isNull() && NameMatches(it.value(), host))
                return QString();
            addressAsName = addressAsName || (!address.isNull() && NameMatches(it.value(), host));
        }
    }
    if (addressAsName)
        return TlsText::tr("certificate for %1 names the address only as a DNS name, not as an "
                           "IP address")
            .arg(rawHost);
    if (!namesAny)
        return TlsText::tr("certificate for %1 names its host only in the common name, with no "
                           "subjectAltName, which clients no longer accept")
            .arg(rawHost);
    return TlsText::tr("certificate for %1 is issued for %2")
        .arg(rawHost, CertifiedNames(certificate));
}

QString DescribeTlsErrors(const QList<QSslError>& errors, const QString& host) {
    for (const QSslError& error : errors) {
        const QString text = Describe(error, host);
        if (!text.isEmpty())
            return text;
    }
    if (!errors.isEmpty())
        return TlsText::tr("certificate for %1 refused: %2")
            .arg(host, errors.first().errorString());
    return TlsText::tr("TLS handshake with %1 failed").arg(host);
}

std::optional<QList<QSslCertificate>> LoadCaFile(const QString& path, QString* error) {
    QFile file(path);
    // Certificates are small; anything this large is not a certificate file.
    constexpr qint64 MaxBytes = 16 * 1024 * 1024;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = TlsText::tr("cannot read \"%1\": %2").arg(path, file.errorString());
        return std::nullopt;
    }
    const QByteArray pem = file.read(MaxBytes + 1);
    if (pem.size() > MaxBytes) {
        if (error)
            *error = TlsText::tr("\"%1\" is larger than %2 bytes").arg(path).arg(MaxBytes);
        return std::nullopt;
    }
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(pem, QSsl::Pem);
    if (certificates.isEmpty()) {
        if (error)
            *error = TlsText::tr("\"%1\" holds no PEM certificate").arg(path);
        return std::nullopt;
    }
    return certificates;
}

QSslConfiguration TlsConfiguration(const QList<QSslCertificate>& extraCaCertificates) {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // Setting a list ends Qt's loading of the system's roots on demand: they go in with it.
    if (!extraCaCertificates.isEmpty()) {
        // Reading the store takes about a second; it does not change while the program runs.
        static const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
        configuration.setCaCertificates(system + extraCaCertificates);
    }
    return configuration;
}

} // namespace kevrola::net
