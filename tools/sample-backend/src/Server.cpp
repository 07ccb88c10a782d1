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
    http_.new_task_queue = [] { return new httplib::ThreadPool(workerCount); };
    // One request per connection ("Connection: close"): an idle keep-alive connection
    // would hold a worker and delay shutdown by its whole time-out.
    http_.set_keep_alive_max_count(1);
    http_.set_keep_alive_timeout(2); // longest wait for a connected client's request
    http_.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        response.status = 500;
        response.set_content("{\"message\":\"Internal error of the sample backend\"}", "application/json");
    });
    http_.set_error_handler([](const httplib::Request&, httplib::Response& response) {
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
    http_.Get(pattern, std::move(handler));
}

void Server::post(const std::string& pattern, Handler handler)
{
    http_.Post(pattern, std::move(handler));
}

void Server::put(const std::string& pattern, Handler handler)
{
    http_.Put(pattern, std::move(handler));
}

void Server::patch(const std::string& pattern, Handler handler)
{
    http_.Patch(pattern, std::move(handler));
}

void Server::del(const std::string& pattern, Handler handler)
{
    http_.Delete(pattern, std::move(handler));
}

int Server::bind(int port)
{
    if (port < 0 || port > 65535)
        return -1;
    if (port == 0)
        port_ = http_.bind_to_any_port(host);
    else
        port_ = http_.bind_to_port(host, port) ? port : -1;
    return port_;
}

std::string Server::baseUrl() const
{
    return std::string("http://") + host + ":" + std::to_string(port_);
}

bool Server::run()
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return true;
        running_ = true;
    }
    const bool served = http_.listen_after_bind();
    std::lock_guard lock(mutex_);
    running_ = false;
    return served;
}

void Server::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    // run() may have been entered without the listening loop having started yet.
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (!running_)
                return;
        }
        if (http_.is_running()) {
            http_.stop();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool Server::waitUnlessStopping(std::chrono::milliseconds duration)
{
    std::unique_lock lock(mutex_);
    return !stopped_.wait_for(lock, duration, [this] { return stopping_.load(); });
}

void replyJson(httplib::Response& response, const std::string& body)
{
    response.status = 200;
    response.set_content(body, "application/json; charset=utf-8");
}

} // namespace samplebackend
