#include "net/HttpRequest.h"

namespace kevrola::net {

QByteArray BuildRequest(Method method, const HttpAddress& address) {
    QByteArray request = method == Method::Head ? "HEAD " : "GET ";
    request += address.path.toLatin1();
    request += " HTTP/1.0\r\nHost: ";
    request += address.HostHeader().toLatin1();
    request += "\r\n\r\n";
    return request;
}

namespace {

void AddProxyAuthorization(QByteArray& request, const QByteArray& authorization) {
    if (!authorization.isEmpty())
        request += "Proxy-Authorization: " + authorization + "\r\n";
}

} // namespace

QByteArray BuildProxyRequest(Method method, const HttpAddress& address,
                             const QByteArray& proxyAuthorization) {
    QByteArray request = method == Method::Head ? "HEAD " : "GET ";
    request += address.Url().toLatin1();
    request += " HTTP/1.0\r\nHost: ";
    request += address.HostHeader().toLatin1();
    request += "\r\n";
    AddProxyAuthorization(request, proxyAuthorization);
    request += "\r\n";
    return request;
}

QByteArray BuildConnectRequest(const HttpAddress& address, const QByteArray& proxyAuthorization) {
    const QByteArray endpoint = address.Endpoint().toLatin1();
    QByteArray request = "CONNECT " + endpoint + " HTTP/1.0\r\nHost: " + endpoint + "\r\n";
    AddProxyAuthorization(request, proxyAuthorization);
    request += "\r\n";
    return request;
}

} // namespace kevrola::net
