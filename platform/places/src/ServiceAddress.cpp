/*
 * Helpers shared by the service clients: building a request URL under a base address, stripping
 * the API key from error texts, and checking identifiers before they enter a path or body.
 */
#include "ServiceAddress.h"

namespace places::detail {

QUrl serviceUrl(const QUrl& base, const QString& path)
{
    QUrl url = base;
    QString prefix = base.path();
    // Every trailing slash is dropped. For example, base path "/api//" with "/v1/x" gives
    // "/api/v1/x".
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    url.setPath(prefix + path);
    // Any query or fragment on the base address is not carried into the result.
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

base::Error withoutKey(const base::Error& error, const QString& key)
{
    return base::withoutSecrets(error, {key}, QStringLiteral("[key]"));
}

bool isSafeIdentifier(const QString& text)
{
    if (text.isEmpty() || text.size() > 512)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-'
            || u == u'_';
        if (!allowed)
            return false;
    }
    return true;
}

} // namespace places::detail
