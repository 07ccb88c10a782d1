/*
 * Finds a reply header by name, ignoring case. The first match wins, and an absent header gives an
 * empty array.
 */
#include "http/Response.h"

namespace http {

QByteArray Response::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

} // namespace http
