#pragma once

#include <QUrl>

namespace http {

// True when `url`'s host is "localhost" or a loopback address (127.0.0.0/8, ::1).
bool isLoopback(const QUrl& url);

// True for an https address, and for a plain http one to the loopback interface: the
// addresses that keys and tokens may be sent to.
bool isSecureOrLoopback(const QUrl& url);

// True when both addresses have the same scheme, host and port (default ports filled in).
bool isSameOrigin(const QUrl& a, const QUrl& b);

} // namespace http
