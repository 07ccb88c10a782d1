#pragma once

#include "backend/App.h"
#include "base/Result.h"

#include <QJsonValue>
#include <QString>

#include <functional>
#include <memory>

namespace http {
class Session;
}

namespace backend {

class Functions;

struct HTTPSCallableResult {
    QJsonValue data;
};

// One callable function, called over the public HTTPS callable protocol: a POST of
// {"data": ...}, answered by {"result": ...} or {"error": {"status", "message"}}.
class HTTPSCallable {
public:
    using Completion = std::function<void(base::Result<HTTPSCallableResult>)>;

    HTTPSCallable(std::shared_ptr<Functions> functions, QString name);

    const QString& name() const { return m_name; }

    // Calls the function with `data`. The completion runs once, on the main thread: the reply's
    // "result", or an error of kFunctionsErrorDomain (the server's status and message), or the
    // transport's error.
    void call(const QJsonValue& data, Completion completion) const;

private:
    std::shared_ptr<Functions> m_functions;
    QString m_name;
};

// The callable functions of an app in one region. May be called from any thread; requests are
// sent and answered on the main thread.
class Functions : public std::enable_shared_from_this<Functions> {
public:
    static QString defaultRegion() { return QStringLiteral("us-central1"); }

    Functions(std::shared_ptr<App> app, QString region);
    ~Functions();

    // The functions of the default app in the default region (made on first use).
    static std::shared_ptr<Functions> functions();

    HTTPSCallable httpsCallable(const QString& name);

private:
    friend class HTTPSCallable;
    void call(const QString& name, const QJsonValue& data, HTTPSCallable::Completion completion);
    void send(const QString& name, const QJsonValue& data, const HTTPSCallable::Completion& completion);

    std::shared_ptr<App> m_app;
    QString m_region;
    std::unique_ptr<http::Session> m_session;
};

} // namespace backend
