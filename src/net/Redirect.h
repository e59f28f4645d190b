#pragma once

#include "net/HttpAddress.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace kevrola::net {

// How many redirects one request follows; one more fails it.
inline constexpr int MaxRedirects = 5;

// 301, 302, 303, 307 and 308: the answers that name where the resource is now. 300 and 304-306
// name nothing to follow and complete like any other answer.
bool IsRedirectStatus(int status);
// 301 and 308: the old address is gone for good.
bool IsPermanentRedirect(int status);

// What the user hears of a redirect from one address to the next, once: the host or the port
// it changes to. Empty for a redirect that keeps both, and for the step from plain HTTP to
// HTTPS on the same host at the default ports, which changes no server.
QString RedirectChange(const HttpAddress& from, const HttpAddress& to);

// Where a Location value leads from the address it was the answer to: absolute, scheme-relative
// ("//host/path") or relative, as browsers resolve it; a fragment is dropped, user credentials
// are refused. None, with the reason, for a value that leads to no http:// or https:// address.
std::optional<HttpAddress> ResolveLocation(const HttpAddress& from, const QByteArray& location,
                                           QString* error = nullptr);

} // namespace kevrola::net
