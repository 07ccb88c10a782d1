// The push client against gateways that answer at once, on a virtual clock: every pause the
// client takes is skipped over, so ten seconds of its life take a moment of the test's and the
// counts do not depend on how busy the machine is.

#include "BackendTestSupport.h"
#include "backend/Messaging.h"
#include "reactive/TestScheduler.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using backend::Messaging;
using namespace std::chrono_literals;

namespace {

constexpr auto kStep = 10ms;

// The client's time: the scheduler's, plus what the gateway spent holding polls open.
class VirtualTime {
public:
    std::chrono::milliseconds now() const { return m_scheduler->now() + std::chrono::milliseconds(m_held.load()); }
    std::chrono::milliseconds scheduled() const { return m_scheduler->now(); }
    void hold(std::chrono::milliseconds span) { m_held += span.count(); }

    void install(Messaging::Configuration& configuration) const
    {
        configuration.scheduler = m_scheduler;
        configuration.clock = [this] { return std::chrono::steady_clock::time_point(now()); };
    }

    // Lets the client run until `done` holds or `span` of scheduled time has passed: while it
    // waits for a reply the test waits with it, and while it waits out a pause the clock jumps
    // on. False when the client neither calls nor waits.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds span)
    {
        const auto end = m_scheduler->now() + span;
        while (!done() && m_scheduler->now() < end) {
            if (!testsupport::waitUntil([&] { return m_scheduler->pendingCount() > 0; }, 30s))
                return false;
            const std::size_t waiting = m_scheduler->pendingCount();
            m_scheduler->run(); // turns due now: the client calls the gateway
            if (m_scheduler->pendingCount() >= waiting)
                m_scheduler->advanceBy(kStep);
        }
        return true;
    }

    bool runFor(std::chrono::milliseconds span)
    {
        return runUntil([] { return false; }, span);
    }

private:
    std::shared_ptr<rx::TestScheduler> m_scheduler = std::make_shared<rx::TestScheduler>();
    std::atomic<qint64> m_held{0};
};

// A gateway that hands out tokens at once and answers polls as `poll` says, recording when
// (on the client's clock) each call came.
struct FastGateway {
    enum class Poll { Empty, HeldEmpty, NotFound, Unavailable, Thousand, OneMessage };
    std::atomic<Poll> poll{Poll::Empty};
    std::chrono::milliseconds held{0}; // for HeldEmpty
    std::mutex mutex;
    QList<std::chrono::milliseconds> pollTimes;
    int registrations = 0;
    int nextId = 0;

    LoopbackServer::Reply answer(const LoopbackServer::Request& request, VirtualTime& clock)
    {
        std::lock_guard lock(mutex);
        if (request.path().endsWith(QLatin1String("/registrations"))) {
            ++registrations;
            return json(200, QJsonDocument(QJsonObject{{"token", QStringLiteral("tok-%1").arg(registrations)}}).toJson());
        }
        pollTimes.append(clock.scheduled());
        switch (poll.load()) {
        case Poll::Empty:
            break;
        case Poll::HeldEmpty:
            clock.hold(held);
            break;
        case Poll::NotFound:
            return json(404, R"({"error":{"status":"NOT_FOUND","message":"unknown token"}})");
        case Poll::Unavailable:
            return json(503, R"({"error":{"status":"UNAVAILABLE","message":"down"}})");
        case Poll::Thousand:
        case Poll::OneMessage: {
            QJsonArray messages;
            const int count = poll == Poll::Thousand ? 1000 : 1;
            for (int i = 0; i < count; ++i)
                messages.append(QJsonObject{{"id", QString::number(++nextId)}, {"notification", QJsonObject{{"title", "New photos"}}}});
            return json(200, QJsonDocument(QJsonObject{{"messages", messages}}).toJson(QJsonDocument::Compact));
        }
        }
        return json(200, R"({"messages":[]})");
    }

    int pollCount()
    {
        std::lock_guard lock(mutex);
        return int(pollTimes.size());
    }

    // The gaps between consecutive polls.
    QList<std::chrono::milliseconds> pauses()
    {
        std::lock_guard lock(mutex);
        QList<std::chrono::milliseconds> gaps;
        for (qsizetype i = 1; i < pollTimes.size(); ++i)
            gaps.append(pollTimes[i] - pollTimes[i - 1]);
        return gaps;
    }
};

struct CountingDelegate : backend::MessagingDelegate {
    int tokens = 0;
    QStringList messageIds;
    void messagingDidReceiveRegistrationToken(const std::optional<QString>&) override { ++tokens; }
    void messagingDidReceiveMessage(const backend::RemoteMessage& message) override { messageIds.append(message.messageID); }
};

QStringList warnings;

void recordWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        warnings.append(text);
}

// A client with the shipped pauses (1 s doubling to 5 min) and hold time (25 s) on a virtual
// clock, against a fast gateway.
struct Rig {
    explicit Rig(FastGateway::Poll poll) { gateway.poll = poll; }

    void start(Messaging::Configuration configuration = {})
    {
        configuration.installationIdFile = folder.filePath(QStringLiteral("installation-id"));
        time.install(configuration);
        messaging = std::make_shared<Messaging>(testApp(server), configuration);
        messaging->setDelegate(delegate);
        messaging->registerForRemoteNotifications();
    }

    QTemporaryDir folder;
    VirtualTime time;
    FastGateway gateway;
    LoopbackServer server{[this](const LoopbackServer::Request& request) { return gateway.answer(request, time); }};
    std::shared_ptr<CountingDelegate> delegate = std::make_shared<CountingDelegate>();
    std::shared_ptr<Messaging> messaging;
};

} // namespace

// Pauses of 0.5-1 s, 1-2 s, 2-4 s, 4-8 s: in ten seconds four or five calls of a kind, where a
// client that never paused made 1,895 polls (empty replies) or 995 registrations (404s).
TEST(MessagingBackoff, AGatewayAnsweringAtOnceIsCalledFewTimesInTenSeconds)
{
    struct Row {
        const char* name;
        FastGateway::Poll poll;
        int minimumPolls, maximumPolls;
        int minimumRegistrations, maximumRegistrations;
    };
    const Row rows[] = {
        {"empty replies", FastGateway::Poll::Empty, 4, 5, 1, 1},
        {"unavailable", FastGateway::Poll::Unavailable, 4, 5, 1, 1},
        {"every token forgotten", FastGateway::Poll::NotFound, 4, 5, 4, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig(row.poll);
        rig.start();
        ASSERT_TRUE(rig.time.runFor(10s));
        EXPECT_GE(rig.gateway.pollCount(), row.minimumPolls);
        EXPECT_LE(rig.gateway.pollCount(), row.maximumPolls);
        EXPECT_GE(rig.gateway.registrations, row.minimumRegistrations);
        EXPECT_LE(rig.gateway.registrations, row.maximumRegistrations);
    }
}

// Each pause is drawn from the upper half of a span that doubles up to the cap; a good poll
// (here one with a message) starts the spans over.
TEST(MessagingBackoff, PausesDoubleUpToTheCapAndAGoodPollStartsThemOver)
{
    Rig rig(FastGateway::Poll::Unavailable);
    Messaging::Configuration configuration;
    configuration.firstRetryDelay = 1s;
    configuration.maximumRetryDelay = 8s;
    rig.start(configuration);
    ASSERT_TRUE(rig.time.runUntil([&] { return rig.gateway.pollCount() == 7; }, 1h));
    rig.gateway.poll = FastGateway::Poll::OneMessage;
    ASSERT_TRUE(rig.time.runUntil([&] { return rig.gateway.pollCount() == 8; }, 1h));
    rig.gateway.poll = FastGateway::Poll::Unavailable;
    ASSERT_TRUE(rig.time.runUntil([&] { return rig.gateway.pollCount() == 11; }, 1h));

    const QList<std::chrono::milliseconds> pauses = rig.gateway.pauses();
    // Failures 1-6 paused, the 7th paused before the good 8th poll, which was followed at once
    // by the 9th; then the spans start over.
    const std::chrono::milliseconds spans[] = {1s, 2s, 4s, 8s, 8s, 8s, 8s, 0s, 1s, 2s};
    ASSERT_EQ(pauses.size(), std::size(spans));
    for (qsizetype i = 0; i < pauses.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(pauses[i], spans[i] / 2);
        EXPECT_LE(pauses[i], spans[i] + kStep);
    }
    EXPECT_EQ(rig.delegate->messageIds.size(), 1);
}

// An empty reply that the gateway held for the poll's hold time (less a tenth) is a good poll and
// the next one follows at once; one that came back sooner is paused after.
TEST(MessagingBackoff, OnlyEmptyRepliesThatCameBackEarlyArePaused)
{
    struct Row {
        const char* name;
        std::chrono::milliseconds held;
        bool paused;
    };
    const Row rows[] = {
        {"held 25 s", 25s, false},
        {"held 23 s", 23s, false},
        {"held 20 s", 20s, true},
        {"at once", 0s, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig(FastGateway::Poll::HeldEmpty);
        rig.gateway.held = row.held;
        rig.start();
        ASSERT_TRUE(rig.time.runUntil([&] { return rig.gateway.pollCount() == 4; }, 1h));
        EXPECT_EQ(rig.time.scheduled() > 0ms, row.paused) << rig.time.scheduled().count() << " ms paused";
    }
}

// A gateway handing out 1,000 messages a reply at once delivered 51,000 in ten seconds. Now a
// reply gives at most 100; one with more is paused after, and the next poll asks for what
// follows the last message taken (a gateway that queued them hands the rest over then).
TEST(MessagingBackoff, AReplyGivesAtMostItsShareOfMessagesAndTheRestIsRefusedWithOneWarning)
{
    Rig rig(FastGateway::Poll::Thousand);
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
    rig.start();
    const bool ran = rig.time.runFor(10s);
    qInstallMessageHandler(previous);
    ASSERT_TRUE(ran);

    const int polls = rig.gateway.pollCount();
    EXPECT_LE(polls, 5);
    EXPECT_EQ(rig.delegate->messageIds.size(), polls * 100);
    EXPECT_EQ(rig.delegate->messageIds.value(99), QStringLiteral("100"));
    const auto requests = rig.server.requests();
    const auto lastPoll = std::find_if(requests.crbegin(), requests.crend(),
                                       [](const auto& request) { return request.path().endsWith(QLatin1String("messages:poll")); });
    ASSERT_NE(lastPoll, requests.crend());
    EXPECT_EQ(jsonOf(lastPoll->body).value(QLatin1String("after")).toString(), rig.delegate->messageIds.value(polls * 100 - 101));
    ASSERT_EQ(warnings.size(), 1) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings.first().contains(QLatin1String("1000"))) << warnings.first().toStdString();
}
