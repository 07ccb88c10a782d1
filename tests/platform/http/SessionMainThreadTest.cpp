#include "WrongThreadCall.h"

#include "http/Session.h"

#include <gtest/gtest.h>

#include <memory>

using testsupport::onWorkerThread;

// A session lives on the main thread: made or used from another thread, it stops the program.
TEST(SessionMainThreadDeathTest, MadeOrUsedOffTheMainThreadStopsTheProgram)
{
    const std::string death = "http::Session.* must run on the main thread";
    testsupport::expectEachStopsTheProgram({
        {"made on a worker thread", [] { onWorkerThread([] { http::Session session; }); }, death},
        {"used on a worker thread",
         [] {
             auto session = std::make_shared<http::Session>();
             onWorkerThread([session] {
                 auto handle = session->get(QUrl(QStringLiteral("http://127.0.0.1:9/")), {}, [](auto) {});
             });
         },
         death},
    });
}
