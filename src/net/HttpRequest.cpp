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

} // namespace kevrola::net
