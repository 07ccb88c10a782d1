#pragma once

#include "samplebackend/Server.h"

#include <thread>

// A Server serving on its own thread for one test.
class RunningServer {
public:
    explicit RunningServer(samplebackend::Server& server);
    ~RunningServer();
    RunningServer(const RunningServer&) = delete;
    RunningServer& operator=(const RunningServer&) = delete;

    // Stops the server and waits for run() to return.
    void stop();
    int port() const { return m_port; }
    bool served() const { return m_served; }

private:
    samplebackend::Server& m_server;
    std::thread m_thread;
    int m_port = -1;
    bool m_served = false;
};
