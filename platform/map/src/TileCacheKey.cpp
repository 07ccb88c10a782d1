/*
 * Builds a tile address's cache key by dropping the user info, the fragment and every query item
 * whose name looks like a credential. isSecretQueryName judges a name after removing '-', '_' and
 * '.' and lowercasing it.
 */
#include "map/TileCacheKey.h"

#include <QStringList>

#include <array>

namespace map {

bool isSecretQueryName(QStringView name)
{
    QString plain;
    plain.reserve(name.size());
    for (const QChar c : name)
        if (c != u'-' && c != u'_' && c != u'.')
            plain.append(c.toLower());
    static constexpr std::array kInside = {u"token", u"secret", u"signature", u"password", u"passwd",
                                           u"credential", u"auth"};
    for (const char16_t* word : kInside)
        if (plain.contains(QStringView(word)))
            return true;
    if (plain == u"sig")
        return true;
    // For example, "api_key" becomes "apikey" and matches. "quadkey" is kept because it names a
    // tile.
    return plain.endsWith(u"key") && plain != u"quadkey";
}

QUrl tileCacheKey(const QUrl& address)
{
    QUrl key = address.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    if (!key.hasQuery())
        return key;
    // Item by item, as sent: what stays keeps its own encoding and order.
    QStringList kept = key.query(QUrl::FullyEncoded).split(u'&');
    // The name is the text before the first '='. It is percent-decoded so that an encoded name
    // matches too.
    const auto removed = kept.removeIf([](const QString& item) {
        return isSecretQueryName(QUrl::fromPercentEncoding(item.section(u'=', 0, 0).toUtf8()));
    });
    // An untouched query keeps the key as produced by adjusted(). A query emptied of all items is
    // removed rather than left blank.
    if (removed == 0)
        return key;
    if (kept.isEmpty())
        return key.adjusted(QUrl::RemoveQuery);
    key.setQuery(kept.join(u'&'), QUrl::StrictMode);
    return key;
}

} // namespace map
