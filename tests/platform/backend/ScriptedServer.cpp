#include "ScriptedServer.h"

#include <httplib.h>

ScriptedServer::ScriptedServer(Handler handler)
    : m_server(std::make_unique<httplib::Server>()), m_handler(std::move(handler))
{
    m_server->Post(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
        Request recorded{QString::fromStdString(request.path), {}, QByteArray::fromStdString(request.body),
                         QByteArray::fromStdString(request.get_header_value("X-Goog-Api-Key"))};
        // The query is taken from the raw target after the first '?'. A target without one leaves
        // the query empty.
        const auto at = request.target.find('?');
        if (at != std::string::npos)
            recorded.query = QString::fromStdString(request.target.substr(at + 1));
        Handler current;
        {
            std::lock_guard lock(m_mutex);
            m_requests.append(recorded);
            // The handler is copied under the lock and called outside it. A slow handler then does
            // not hold up requests() or setHandler(), and a new handler applies from the next
            // request on.
            current = m_handler;
        }
        const Reply reply = current(recorded);
        response.status = reply.status;
        response.set_content(reply.body.toStdString(), "application/json");
    });
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ScriptedServer::~ScriptedServer()
{
    m_server->stop();
    m_thread.join();
}

QUrl ScriptedServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QList<ScriptedServer::Request> ScriptedServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int ScriptedServer::requestCount(const QString& pathSuffix) const
{
    std::lock_guard lock(m_mutex);
    return int(std::count_if(m_requests.begin(), m_requests.end(), [&](const Request& r) { return r.path.endsWith(pathSuffix); }));
}

void ScriptedServer::setHandler(Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}
