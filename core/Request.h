#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace core {

// An archive request: its method name, HTTP method and the parameters it sends.
class Request {
public:
    virtual ~Request() = default;
    virtual QString path() const = 0;
    virtual QByteArray httpMethod() const { return QByteArrayLiteral("GET"); }
    // The request's encodable form as a dictionary; nothing when it cannot be encoded.
    virtual std::optional<QVariantMap> parameters() const = 0;
};

} // namespace core
