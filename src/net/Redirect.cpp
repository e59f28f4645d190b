#include "net/Redirect.h"

#include "net/Failure.h"

#include <QCoreApplication>
#include <QUrl>

namespace kevrola::net {

namespace {

struct RedirectText {
    Q_DECLARE_TR_FUNCTIONS(kevrola::net::RedirectText)
};

} // namespace

bool IsRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool IsPermanentRedirect(int status) {
    return status == 301 || status == 308;
}

QString RedirectChange(const HttpAddress& from, const HttpAddress& to) {
    if (to.host != from.host)
        return RedirectText::tr("%1 redirects to another host, %2; following it")
            .arg(from.Endpoint(), to.Endpoint());
    const bool upgrade =
        !from.tls && to.tls && from.port == from.DefaultPort() && to.port == to.DefaultPort();
    if (to.port != from.port && !upgrade)
        return RedirectText::tr("%1 redirects to another port of the same host, %2; following it")
            .arg(from.Endpoint(), to.Endpoint());
    return QString();
}

std::optional<HttpAddress> ResolveLocation(const HttpAddress& from, const QByteArray& location,
                                           QString* error) {
    const QByteArray trimmed = location.trimmed();
    if (trimmed.isEmpty())
        return Fail<HttpAddress>(error, RedirectText::tr("the Location is empty"));
    const QUrl relative = QUrl::fromEncoded(trimmed, QUrl::StrictMode);
    if (!relative.isValid())
        return Fail<HttpAddress>(error, RedirectText::tr("the Location is no valid URL"));
    const QUrl url = QUrl(from.Url()).resolved(relative);
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return Fail<HttpAddress>(error,
                                 RedirectText::tr("the Location leads to a scheme other than "
                                                  "http:// and https://"));
    if (!url.userInfo().isEmpty())
        return Fail<HttpAddress>(error, RedirectText::tr("the Location carries user credentials"));
    const QString host = url.host(QUrl::FullyEncoded);
    if (host.isEmpty())
        return Fail<HttpAddress>(error, RedirectText::tr("the Location names no host"));
    QString text = scheme + QLatin1String("://");
    text += host.contains(u':') ? u'[' + host + u']' : host;
    if (url.port() >= 0)
        text += u':' + QString::number(url.port());
    const QString path = url.path(QUrl::FullyEncoded);
    text += path.isEmpty() ? QStringLiteral("/") : path;
    if (url.hasQuery())
        text += u'?' + url.query(QUrl::FullyEncoded);
    QString why;
    std::optional<HttpAddress> address = HttpAddress::Parse(text, &why);
    if (!address)
        return Fail<HttpAddress>(error, why);
    return address;
}

} // namespace kevrola::net
