/*
 * Builds a URL query string from key/value pairs and percent-encodes each side.
 */
#include "http/Request.h"

#include <algorithm>

namespace http {

QByteArray encodeQuery(const QueryItems& items)
{
    QueryItems sorted = items;
    // Sorting by key makes the same items give the same string in any order. The stable sort keeps
    // repeated keys in their given order: b=1, a=2, a=1 gives a=2&a=1&b=1.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QByteArray query;
    for (const auto& [key, value] : sorted) {
        if (!query.isEmpty())
            query += '&';
        // With no exclusions QUrl escapes everything but ALPHA / DIGIT / "-" / "." / "_" / "~".
        query += QUrl::toPercentEncoding(key);
        query += '=';
        query += QUrl::toPercentEncoding(value);
    }
    return query;
}

} // namespace http
