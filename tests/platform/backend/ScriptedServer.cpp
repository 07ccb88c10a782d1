#include "ScriptedServer.h"

#include <httplib.h>

ScriptedServer::ScriptedServer(Handler handler)
    : server_(std::make_unique<httplib::Server>()), handler_(std::move(handler))
{
    server_->Post(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
        Request recorded{QString::fromStdString(request.path), {}, QByteArray::fromStdString(request.body),
                         QByteArray::fromStdString(request.get_header_value("X-Goog-Api-Key"))};
        const auto at = request.target.find('?');
        if (at != std::string::npos)
            recorded.query = QString::fromStdString(request.target.substr(at + 1));
        Handler current;
        {
            std::lock_guard lock(mutex_);
            requests_.append(recorded);
            current = handler_;
        }
        const Reply reply = current(recorded);
        response.status = reply.status;
        response.set_content(reply.body.toStdString(), "application/json");
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ScriptedServer::~ScriptedServer()
{
    server_->stop();
    thread_.join();
}

QUrl ScriptedServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_));
}

QList<ScriptedServer::Request> ScriptedServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

int ScriptedServer::requestCount(const QString& pathSuffix) const
{
    std::lock_guard lock(mutex_);
    return int(std::count_if(requests_.begin(), requests_.end(), [&](const Request& r) { return r.path.endsWith(pathSuffix); }));
}

void ScriptedServer::setHandler(Handler handler)
{
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}
