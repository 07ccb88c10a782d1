/*
 * Tests the dependency container: concurrent first access yields one registry, registered layers
 * resolve to factories that build working services, and an unregistered type resolves to nothing.
 */
#include "core/LocationProviderLayer.h"
#include "core/NetworkLayer.h"
#include "core/PhotosProviderLayer.h"
#include "core/SettingsProviderLayer.h"
#include "core/YestermapCore.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace core;

namespace {
// Has an Initializer alias like a service but is never registered, so lookup must return an empty
// optional for it.
class NotAService {
public:
    using Initializer = std::function<std::shared_ptr<NotAService>()>;
};
} // namespace

TEST(YestermapCore, IsBuiltOnceEvenUnderConcurrentFirstAccess)
{
    std::vector<const di::TypeRegistry*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &YestermapCore::container(); });
    for (auto& thread : threads)
        thread.join();
    for (const auto* registry : seen)
        EXPECT_EQ(registry, &YestermapCore::container());
}

TEST(YestermapCore, LooksUpProtocolsAndMakesWorkingServices)
{
    const auto& registry = YestermapCore::container();
    const auto makeNetwork = registry.lookup<NetworkLayer>();
    const auto makeProvider = registry.lookup<PhotosProviderLayer>();
    ASSERT_TRUE(makeNetwork && makeProvider);
    // The photos provider factory takes the network layer instance, so the network is built first
    // and passed in.
    auto provider = (*makeProvider)((*makeNetwork)());
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->fromYear(), 1826);
    EXPECT_EQ(provider->toYear(), 2000);

    const auto makeSettings = registry.lookup<SettingsProviderLayer>();
    ASSERT_TRUE(makeSettings);
    EXPECT_EQ((*makeSettings)()->apiPath(), "api2");
    EXPECT_TRUE(registry.lookup<LocationProviderLayer>().has_value());

    EXPECT_FALSE(registry.lookup<NotAService>().has_value());
}
