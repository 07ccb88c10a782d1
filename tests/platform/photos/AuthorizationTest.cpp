/*
 * Tests the two Authorization implementations through one helper that calls request and waits for
 * its callback. The helper also fails the test if the answer arrives synchronously inside the
 * call. FolderAuthorization's status and answer follow whether the given folder exists or can be
 * made. FixedAuthorization reports its initial status until asked, then the answer it was built
 * with. It also counts requests and keeps the last requested level.
 */
#include "TestSupport.h"

#include "photos/Authorization.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace photos;

namespace {

// Asks `authorization` and waits for the answer; checks it did not come inside the call.
AuthorizationStatus ask(Authorization& authorization, AccessLevel level = AccessLevel::readWrite)
{
    // Atomics, because the callback may run on another thread while this thread polls.
    std::atomic<bool> returned = false;
    std::atomic<bool> answered = false;
    std::atomic<bool> answeredInsideCall = false;
    std::atomic<AuthorizationStatus> answer = AuthorizationStatus::notDetermined;
    const auto caller = std::this_thread::get_id();
    authorization.request(level, [&](AuthorizationStatus status) {
        // True only when the callback runs on the caller's thread before request has returned. An
        // answer that comes later on the same thread, from the event loop, is allowed.
        answeredInsideCall = !returned && std::this_thread::get_id() == caller;
        answer = status;
        answered = true;
    });
    // Set only after request returns, so the callback can tell whether it ran inside the call.
    returned = true;
    EXPECT_TRUE(testsupport::waitUntil([&] { return answered.load(); }));
    EXPECT_FALSE(answeredInsideCall.load());
    // If no answer came, this stays notDetermined and the waitUntil check above has already
    // failed.
    return answer;
}

TEST(FolderAuthorization, AuthorisedWhereThePicturesFolderCanBeWritten)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("not-a-folder"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    struct Case {
        const char* name;
        QString folder;
        AuthorizationStatus expected;
    };
    // A missing folder with missing parents is still authorized because it can be made. A path
    // under a plain file cannot be made, and an empty path is denied.
    const Case cases[] = {
        {"existing folder", dir.path(), AuthorizationStatus::authorized},
        {"folder still to be made", dir.filePath("a/b/Pictures"), AuthorizationStatus::authorized},
        {"under a plain file", dir.filePath("not-a-folder/Pictures"), AuthorizationStatus::denied},
        {"no folder at all", QString(), AuthorizationStatus::denied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderAuthorization authorization(c.folder);
        EXPECT_EQ(authorization.status(), c.expected);
        EXPECT_EQ(ask(authorization), c.expected);
    }
}

TEST(FixedAuthorization, ReportsItsStatusThenItsAnswer)
{
    const AuthorizationStatus all[] = {AuthorizationStatus::notDetermined, AuthorizationStatus::restricted, AuthorizationStatus::denied,
                                       AuthorizationStatus::authorized, AuthorizationStatus::limited};
    for (AuthorizationStatus answer : all) {
        SCOPED_TRACE(int(answer));
        // Built with initial status notDetermined and the given answer, so the change after
        // request is visible.
        FixedAuthorization authorization(AuthorizationStatus::notDetermined, answer);
        EXPECT_EQ(authorization.status(), AuthorizationStatus::notDetermined);
        EXPECT_EQ(authorization.requestCount(), 0);
        EXPECT_EQ(ask(authorization, AccessLevel::readWrite), answer);
        EXPECT_EQ(authorization.status(), answer);
        EXPECT_EQ(authorization.requestCount(), 1);
        EXPECT_EQ(authorization.lastRequestedLevel(), AccessLevel::readWrite);
    }
}

} // namespace
