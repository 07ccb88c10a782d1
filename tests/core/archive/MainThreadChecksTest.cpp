#include "WrongThreadCall.h"

#include "core/NetworkService.h"
#include "core/PhotosProviderService.h"

#include <gtest/gtest.h>

using namespace core;
using testsupport::onWorkerThread;

namespace {

// Keeps every completion so that the test can answer from wherever it likes.
class HeldNetwork final : public NetworkLayer {
public:
    void send(std::shared_ptr<PhotosRequest>, Completion completion) override { completions.push_back(std::move(completion)); }
    std::vector<Completion> completions;
};

} // namespace

// The archive's entry points and its reply handling are tied to the main queue: a call from any
// other thread stops the program, naming the entry point.
TEST(ArchiveMainThreadDeathTest, CallsOffTheMainThreadStopTheProgram)
{
    testsupport::expectEachStopsTheProgram({
        {"box request",
         [] {
             auto provider = std::make_shared<PhotosProviderService>(std::make_shared<HeldNetwork>());
             onWorkerThread([&] { provider->loadPhotos(59.95, 30.4, 59.9, 30.3, 12); });
         },
         "loadPhotos.* must run on the main thread"},
        {"request with years",
         [] {
             auto provider = std::make_shared<PhotosProviderService>(std::make_shared<HeldNetwork>());
             onWorkerThread([&] { provider->loadPhotos(1900, 1950, 59.95, 30.4, 59.9, 30.3, 12); });
         },
         "loadPhotos.* must run on the main thread"},
        {"reply delivered off the main thread",
         [] {
             auto network = std::make_shared<HeldNetwork>();
             auto provider = std::make_shared<PhotosProviderService>(network);
             provider->loadPhotos(59.95, 30.4, 59.9, 30.3, 12);
             onWorkerThread([&] { network->completions.front()(Response<PhotosResponseData>{}); });
         },
         "handle.* must run on the main thread"},
        {"archive send",
         [] {
             auto service = std::make_shared<NetworkService>(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("api2"));
             onWorkerThread([&] { service->send(std::make_shared<PhotosRequest>(), [](auto) {}); });
         },
         "NetworkService::send.* must run on the main thread"},
    });
}
