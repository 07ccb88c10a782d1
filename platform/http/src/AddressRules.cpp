#include "http/AddressRules.h"

#include <QHostAddress>

namespace http {

namespace {

int effectivePort(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1);
}

} // namespace

bool isLoopback(const QUrl& url)
{
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // setAddress parses only a literal address, so any name other than localhost is never looked
    // up and counts as not loopback.
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

bool isSecureOrLoopback(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"https" || (scheme == u"http" && isLoopback(url));
}

bool isSameOrigin(const QUrl& a, const QUrl& b)
{
    // Two URLs without a host are never the same origin.
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && !a.host().isEmpty()
        && effectivePort(a) == effectivePort(b);
}

} // namespace http
