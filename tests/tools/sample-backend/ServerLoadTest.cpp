// The server under clients that take their time: slow senders, long polls, oversize bodies.

#include "HttpFetch.h"
#include "RawConnection.h"
#include "RunningServer.h"

#include "samplebackend/CloudRoutes.h"
#include "samplebackend/Server.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using namespace samplebackend;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// The cheapest route the tests have; how fast it answers shows whether a worker was free while
// slow clients or long polls were open.
void registerHello(Server& server)
{
    server.get("/hello", [](const httplib::Request&, httplib::Response& response) { replyJson(response, "{}"); });
}

// Reply of postJson; a failed request, such as a refused connection or a timeout, gives the
// default value, and a body that is not a JSON object parses to an empty object.
struct JsonReply {
    int status = 0; // 0: no reply
    QJsonObject body;
};

JsonReply postJson(int port, const std::string& path, const QJsonObject& body)
{
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5s);
    // 40 s is longer than the 25 s poll wait used below, so a long poll is answered by the server
    // rather than cut off by the client.
    client.set_read_timeout(40s);
    const auto result = client.Post(path, QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    if (!result)
        return {};
    return {result->status, QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object()};
}

const std::string pushPath = "/push/v1/projects/yestermap-dev/";

// Registers installation "install-<index>" and returns its token; a failed request or a reply
// without a token gives an empty string, which callers assert against.
QString registerInstallation(int port, int index)
{
    return postJson(port, pushPath + "registrations", {{"installationId", QString("install-%1").arg(index)}})
        .body.value("token")
        .toString();
}

// Each poll runs on its own thread (launch::async), so many polls can wait on the server at once
// while the test goes on; the future holds the reply once the server answers.
std::future<JsonReply> startPoll(int port, const QString& token, int waitSeconds)
{
    return std::async(std::launch::async, [port, token, waitSeconds] {
        return postJson(port, pushPath + "messages:poll", {{"token", token}, {"after", ""}, {"waitSeconds", waitSeconds}});
    });
}

// With 0 ms this only looks at the future and never blocks.
bool isReady(const std::future<JsonReply>& reply, std::chrono::milliseconds within)
{
    return reply.wait_for(within) == std::future_status::ready;
}

} // namespace

TEST(ServerLoadTest, ClientsSendingByteByByteNeitherHoldUpOthersNorOutstayTheirDeadline)
{
    ServerLimits limits;
    // The head built below is 253 bytes and goes out one byte every 20 ms, so it would take over 5
    // s to arrive, well past this 2 s deadline.
    limits.requestDeadline = 2s;
    limits.lingerTime = 200ms;
    Server server(limits);
    registerHello(server);
    RunningServer running(server);
    ASSERT_GT(running.port(), 0);

    // More slow clients than workers, each sending its head a byte at a time for longer than
    // the deadline allows.
    const std::string head = "GET /hello HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: " + std::string(200, 'p') + "\r\n\r\n";
    std::vector<std::unique_ptr<RawConnection>> slowClients;
    // Eight more clients than workers, so a server that gave each connection a worker until its
    // head arrived would leave none for the ordinary request.
    for (std::size_t i = 0; i < limits.workerCount + 8; ++i) {
        slowClients.push_back(std::make_unique<RawConnection>(running.port()));
        ASSERT_TRUE(slowClients.back()->isOpen()) << i;
    }
    std::atomic<bool> trickling = true;
    // A single thread sends the same byte to every client in each round, so all slow clients move
    // forward together.
    std::thread sender([&] {
        for (std::size_t byte = 0; byte < head.size() && trickling; ++byte) {
            for (const auto& client : slowClients)
                client->send(head.substr(byte, 1));
            std::this_thread::sleep_for(20ms);
        }
    });
    // Gives the slow connections time to be accepted and begin trickling before the ordinary
    // request is timed.
    std::this_thread::sleep_for(300ms);

    const auto start = Clock::now();
    const HttpReply ordinary = httpGet(running.port(), "/hello");
    EXPECT_TRUE(ordinary.ok) << ordinary.error.toStdString();
    EXPECT_EQ(ordinary.status, 200);
    EXPECT_LT(Clock::now() - start, 1s) << "an ordinary request waited for the slow clients";

    for (std::size_t i = 0; i < slowClients.size(); ++i) {
        // Each slow client must get a 408 and then see the connection closed within 10 s, since
        // readUntilClosed waits for the close.
        const std::string answer = slowClients[i]->readUntilClosed(10s);
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 408 ")) << "client " << i << " got: " << answer.substr(0, 40);
    }
    // Under 8 s in all means the clients were cut off at the deadline and not served after their 5
    // s heads arrived.
    EXPECT_LT(Clock::now() - start, 8s);
    // Ends the sender's loop early, so join does not wait for the rest of the head.
    trickling = false;
    sender.join();
}

TEST(ServerLoadTest, LongPollsHoldNoWorkerAndAnswerWhenAMessageComesOrTheWaitEnds)
{
    // Far fewer workers than polls: a poll that kept its worker would starve everything else.
    ServerLimits limits;
    // Ten times more polls than workers; 40 polls on 4 workers leave nothing for /hello unless
    // waiting polls give their workers back.
    limits.workerCount = 4;
    Server server(limits);
    const Dataset dataset(10);
    ASSERT_TRUE(registerCloudRoutes(server, dataset, {}));
    registerHello(server);
    RunningServer running(server);
    const int port = running.port();
    ASSERT_GT(port, 0);

    constexpr int pollCount = 40;
    std::vector<QString> tokens;
    std::vector<std::future<JsonReply>> polls;
    for (int i = 0; i < pollCount; ++i) {
        tokens.push_back(registerInstallation(port, i));
        ASSERT_FALSE(tokens.back().isEmpty()) << i;
        // 25 s is far longer than the test runs, so these polls answer only through a message, a
        // token rotation or the server stopping.
        polls.push_back(startPoll(port, tokens.back(), 25));
    }
    // Gives every poll time to reach the server before checking that none has answered yet.
    std::this_thread::sleep_for(500ms);
    for (int i = 0; i < pollCount; ++i)
        ASSERT_FALSE(isReady(polls[i], 0ms)) << "poll " << i << " answered before anything was sent";

    auto start = Clock::now();
    EXPECT_EQ(httpGet(port, "/hello").status, 200);
    EXPECT_LT(Clock::now() - start, 1s) << "an ordinary request waited for the long polls";

    // A message answers its poll at once; a rotated token answers 404; the others keep waiting.
    start = Clock::now();
    const JsonReply sent = postJson(port, pushPath + "messages:send",
                                    {{"token", tokens[7]}, {"notification", QJsonObject{{"title", "Hello"}}}, {"data", QJsonObject{}}});
    ASSERT_EQ(sent.status, 200);
    ASSERT_TRUE(isReady(polls[7], 2s));
    const JsonReply delivered = polls[7].get();
    EXPECT_EQ(delivered.status, 200);
    ASSERT_EQ(delivered.body.value("messages").toArray().size(), 1);
    EXPECT_EQ(delivered.body["messages"][0]["notification"]["title"].toString(), "Hello");
    // Rotating poll 9's token must end its wait with 404.
    ASSERT_EQ(postJson(port, "/admin/v1/push/tokens:rotate", {{"token", tokens[9]}}).status, 200);
    ASSERT_TRUE(isReady(polls[9], 2s));
    EXPECT_EQ(polls[9].get().status, 404);
    EXPECT_LT(Clock::now() - start, 3s);
    // Poll 8 is still open, so the message and the rotation answered only the polls of their own
    // tokens.
    EXPECT_FALSE(isReady(polls[8], 0ms));

    // A poll whose wait ends without a message answers an empty list.
    start = Clock::now();
    // Index pollCount (40) makes a fresh installation with no waiting poll and no message; get()
    // blocks until its 1 s wait ends, hence the 900 ms lower bound below.
    const JsonReply ended = startPoll(port, registerInstallation(port, pollCount), 1).get();
    EXPECT_EQ(ended.status, 200);
    EXPECT_TRUE(ended.body.value("messages").toArray().isEmpty());
    EXPECT_GE(Clock::now() - start, 900ms);
    EXPECT_LT(Clock::now() - start, 5s);

    // Stopping does not wait for the polls still open.
    start = Clock::now();
    // About 38 polls with a 25 s wait are still open here; stop() must return within 3 s.
    running.stop();
    EXPECT_LT(Clock::now() - start, 3s);
    for (int i = 0; i < pollCount; ++i) {
        // Polls 7 and 9 were already taken with get(), which leaves their futures invalid, so only
        // the others are checked.
        if (polls[i].valid()) {
            EXPECT_TRUE(isReady(polls[i], 5s)) << i;
        }
    }
}

TEST(ServerLoadTest, BodiesOverTheLimitAreRefusedBeforeTheyAreRead)
{
    struct Case {
        const char* name;
        std::size_t size;
        int status;
        std::string body; // its start
    };
    Server server;
    // Replies with the body length it read, so the case at the limit expects the limit as decimal
    // text.
    server.post("/size", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(std::to_string(request.body.size()), "text/plain");
    });
    RunningServer running(server);
    ASSERT_GT(running.port(), 0);
    // The server above is built without limits, and the case one byte over expects its message to
    // name 1048576 bytes, the limit this default gives.
    const std::size_t limit = ServerLimits().maxBodyBytes;
    const Case cases[] = {
        {"at the limit", limit, 200, std::to_string(limit)},
        {"one byte over", limit + 1, 413, "413 Payload Too Large: The request body may hold at most 1048576 bytes."},
        {"far over", 16 * limit, 413, "413 Payload Too Large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        httplib::Client client("127.0.0.1", running.port());
        client.set_read_timeout(10s);
        // 16 times the limit is 16 MiB with the limit above; the server must answer 413 without
        // reading all of it.
        const auto result = client.Post("/size", std::string(c.size, 'x'), "text/plain");
        // A refused body must still get an HTTP reply, not a dropped connection.
        ASSERT_TRUE(result) << httplib::to_string(result.error());
        EXPECT_EQ(result->status, c.status);
        EXPECT_TRUE(result->body.starts_with(c.body)) << result->body;
    }
}
