#include "samplebackend/Server.h"

#include <thread>

namespace samplebackend {

namespace {

constexpr const char* host = "127.0.0.1";
// Image views load many previews at once over several connections.
constexpr std::size_t workerCount = 32;

} // namespace

Server::Server()
{
    m_http.new_task_queue = [] { return new httplib::ThreadPool(workerCount); };
    // One request per connection ("Connection: close"): an idle keep-alive connection
    // would hold a worker and delay shutdown by its whole time-out.
    m_http.set_keep_alive_max_count(1);
    m_http.set_keep_alive_timeout(2); // longest wait for a connected client's request
    m_http.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        response.status = 500;
        response.set_content("{\"message\":\"Internal error of the sample backend\"}", "application/json");
    });
    m_http.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.body.empty())
            response.set_content(std::to_string(response.status) + (response.status == 404 ? " Not Found\n" : " Error\n"),
                                 "text/plain; charset=utf-8");
    });
}

Server::~Server()
{
    stop();
}

void Server::get(const std::string& pattern, Handler handler)
{
    m_http.Get(pattern, std::move(handler));
}

void Server::post(const std::string& pattern, Handler handler)
{
    m_http.Post(pattern, std::move(handler));
}

void Server::put(const std::string& pattern, Handler handler)
{
    m_http.Put(pattern, std::move(handler));
}

void Server::patch(const std::string& pattern, Handler handler)
{
    m_http.Patch(pattern, std::move(handler));
}

void Server::del(const std::string& pattern, Handler handler)
{
    m_http.Delete(pattern, std::move(handler));
}

int Server::bind(int port)
{
    if (port < 0 || port > 65535)
        return -1;
    if (port == 0)
        m_port = m_http.bind_to_any_port(host);
    else
        m_port = m_http.bind_to_port(host, port) ? port : -1;
    return m_port;
}

std::string Server::baseUrl() const
{
    return std::string("http://") + host + ":" + std::to_string(m_port);
}

bool Server::run()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return true;
        m_running = true;
    }
    const bool served = m_http.listen_after_bind();
    std::lock_guard lock(m_mutex);
    m_running = false;
    return served;
}

void Server::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_stopped.notify_all();
    // run() may have been entered without the listening loop having started yet.
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (!m_running)
                return;
        }
        if (m_http.is_running()) {
            m_http.stop();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool Server::waitUnlessStopping(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_mutex);
    return !m_stopped.wait_for(lock, duration, [this] { return m_stopping.load(); });
}

void replyJson(httplib::Response& response, const std::string& body)
{
    response.status = 200;
    response.set_content(body, "application/json; charset=utf-8");
}

} // namespace samplebackend
