/*
 * Binds the server to a free port (0) and runs it on its own thread only when binding gave a port;
 * stop() then joins that thread.
 */
#include "RunningServer.h"

RunningServer::RunningServer(samplebackend::Server& server) : m_server(server)
{
    m_port = m_server.bind(0);
    if (m_port > 0)
        m_thread = std::thread([this] { m_served = m_server.run(); });
}

RunningServer::~RunningServer()
{
    stop();
}

void RunningServer::stop()
{
    m_server.stop();
    if (m_thread.joinable())
        m_thread.join();
}
