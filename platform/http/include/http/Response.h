#pragma once

#include <QByteArray>
#include <QList>

#include <utility>

namespace http {

// A reply that arrived in full, whatever its HTTP status.
struct Response {
    int statusCode = 0;
    QByteArray data;
    QList<std::pair<QByteArray, QByteArray>> headers;

    // The value of the first header named `name` (compared without case), or empty.
    QByteArray header(const QByteArray& name) const;
};

} // namespace http
