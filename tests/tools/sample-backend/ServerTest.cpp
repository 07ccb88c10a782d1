/*
 * Checks the basic life of a Server on a loopback port: registered routes answer, a throwing
 * handler and an unknown path turn into error replies, and stop() ends serving. It also checks
 * that stop() works before run(), that waitUnlessStopping wakes when another thread stops the
 * server, and that bind turns away ports out of range or already in use.
 */
#include "HttpFetch.h"
#include "RunningServer.h"

#include "samplebackend/ArchiveRoutes.h"
#include "samplebackend/Server.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

#include <stdexcept>
#include <thread>

using namespace samplebackend;

TEST(ServerTest, ServesRegisteredRoutesInProcess)
{
    Server server;
    // The regex group in the path reaches the handler as matches[1], so /hello/world answers the
    // name "world".
    server.get("/hello/(\\w+)", [](const httplib::Request& request, httplib::Response& response) {
        replyJson(response, "{\"name\":\"" + request.matches[1].str() + "\"}");
    });
    server.post("/echo", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.body, "text/plain");
    });
    // A handler that throws must give 500 with a JSON body holding "message", not end the server.
    server.get("/throws", [](const httplib::Request&, httplib::Response&) { throw std::runtime_error("boom"); });
    const Dataset dataset(100);
    registerArchiveRoutes(server, dataset);

    RunningServer running(server);
    ASSERT_GT(running.port(), 0);
    EXPECT_EQ(server.baseUrl(), "http://127.0.0.1:" + std::to_string(running.port()));

    const HttpReply hello = httpGet(running.port(), "/hello/world");
    ASSERT_TRUE(hello.ok) << hello.error.toStdString();
    EXPECT_EQ(hello.body, "{\"name\":\"world\"}");
    EXPECT_EQ(hello.contentType, "application/json; charset=utf-8");

    httplib::Client client("127.0.0.1", running.port());
    const auto echoed = client.Post("/echo", "ping", "text/plain");
    ASSERT_TRUE(echoed);
    EXPECT_EQ(echoed->body, "ping");

    const HttpReply thrown = httpGet(running.port(), "/throws");
    EXPECT_EQ(thrown.status, 500);
    EXPECT_TRUE(QJsonDocument::fromJson(thrown.body).object().contains("message"));
    const HttpReply missing = httpGet(running.port(), "/nowhere");
    EXPECT_EQ(missing.status, 404);
    // An unregistered path gets a plain-text 404 with exactly this body.
    EXPECT_EQ(missing.body, "404 Not Found\n");
    EXPECT_TRUE(QJsonDocument::fromJson(httpGet(running.port(), "/api2").body).object().contains("message"));

    running.stop();
    EXPECT_TRUE(running.served());
    EXPECT_TRUE(server.isStopping());
    // After stop() the port no longer answers.
    EXPECT_FALSE(httpGet(running.port(), "/hello/again").ok);
}

TEST(ServerTest, StopBeforeRunAndWaitingHandlers)
{
    Server early;
    // Binding port 0 returns the port given out, which is positive.
    ASSERT_GT(early.bind(0), 0);
    early.stop();
    // Stopped before run(), run() returns at once instead of serving.
    EXPECT_TRUE(early.run()); // returns at once
    // Once stopping, this returns false right away rather than waiting out the 30 s.
    EXPECT_FALSE(early.waitUnlessStopping(std::chrono::seconds(30)));

    Server server;
    // Without a stop it returns true after its timeout.
    EXPECT_TRUE(server.waitUnlessStopping(std::chrono::milliseconds(1)));
    std::thread stopper([&server] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        server.stop();
    });
    const auto start = std::chrono::steady_clock::now();
    // The stop from the other thread 50 ms in must wake this wait; under 10 s shows it did not
    // wait the full 30 s.
    EXPECT_FALSE(server.waitUnlessStopping(std::chrono::seconds(30)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    stopper.join();
}

TEST(ServerTest, BindRefusesBadAndTakenPorts)
{
    QTcpServer occupied;
    ASSERT_TRUE(occupied.listen(QHostAddress::LocalHost));
    // -1 and 65536 lie outside the port range, and the last port is held by the QTcpServer above;
    // bind returns -1 for each.
    for (const int port : {-1, 65536, static_cast<int>(occupied.serverPort())}) {
        SCOPED_TRACE(port);
        Server server;
        EXPECT_EQ(server.bind(port), -1);
    }
}
