#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <utility>

namespace http {

// URL query items, written to the wire sorted by key (items with equal keys keep their order).
using QueryItems = QList<std::pair<QString, QString>>;

struct Request {
    QByteArray method = "GET";
    QUrl url;
    QueryItems query;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// The percent-encoded query text for `items`: sorted by key, every character but the
// unreserved ones (ALPHA, DIGIT, "-", ".", "_", "~") escaped in keys and values.
QByteArray encodeQuery(const QueryItems& items);

} // namespace http
