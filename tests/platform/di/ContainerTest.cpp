/*
 * Tests di::Container, which makes instances from per-type factories that resolve their own
 * dependencies through a di::Resolver. With Graph scope, one instance is shared within a single
 * top-level resolve. With Container scope, one instance is kept across resolves until its factory
 * is registered again. The fixture's atomic counter counts how many Clocks its factory makes.
 * Death tests cover an unregistered type and a dependency cycle, and a last test covers typeName
 * demangling.
 */
#include "di/Container.h"
#include "di/TypeName.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct Clock {
    int id;
};

struct Store {
    std::shared_ptr<Clock> clock;
};

struct Service {
    std::shared_ptr<Store> store;
    std::shared_ptr<Clock> clock;
};

struct Unregistered {};

// A container where Service needs a Store and a Clock and the Store needs the same Clock.
class ContainerGraph : public ::testing::Test {
protected:
    // Only the Clock's scope is chosen here; Store and Service take the default scope, and the
    // tests expect each resolve of Service to return a new one.
    void registerAll(di::Scope clockScope)
    {
        // Each run of this factory increments made, which gives the new Clock the next id and lets
        // tests count how many were built.
        container.registerFactory<Clock>([this](di::Resolver&) { return std::make_shared<Clock>(Clock{++made}); },
                                         clockScope);
        container.registerFactory<Store>(
            [](di::Resolver& r) { return std::make_shared<Store>(Store{r.resolve<Clock>()}); });
        container.registerFactory<Service>([](di::Resolver& r) {
            // Store is resolved before Service's own Clock, so under Graph scope the Clock made
            // for the Store is the one handed back here.
            auto store = r.resolve<Store>();
            return std::make_shared<Service>(Service{store, r.resolve<Clock>()});
        });
    }

    di::Container container;
    // Atomic because the concurrency test runs factories from eight threads.
    std::atomic<int> made = 0;
};

} // namespace

TEST_F(ContainerGraph, GraphScopeSharesWithinOneResolutionOnly)
{
    registerAll(di::Scope::Graph);
    const auto first = container.resolve<Service>();
    ASSERT_TRUE(first && first->store && first->clock);
    EXPECT_EQ(first->store->clock, first->clock) << "one resolution shares its graph-scoped instances";

    const auto second = container.resolve<Service>();
    EXPECT_NE(second, first);
    EXPECT_NE(second->clock, first->clock) << "each top-level resolution makes new ones";
    // Two top-level resolutions made two Clocks, one each.
    EXPECT_EQ(made, 2);
}

TEST_F(ContainerGraph, ContainerScopeKeepsOneInstance)
{
    registerAll(di::Scope::Container);
    const auto first = container.resolve<Service>();
    const auto second = container.resolve<Service>();
    EXPECT_NE(first, second);
    EXPECT_EQ(first->clock, second->clock);
    EXPECT_EQ(container.resolve<Clock>(), first->clock);
    EXPECT_EQ(made, 1);
}

TEST_F(ContainerGraph, ReRegisteringReplacesTheFactoryAndItsKeptInstance)
{
    registerAll(di::Scope::Container);
    const auto before = container.resolve<Clock>();
    // The kept Clock from before is dropped along with the old factory, as the next checks show.
    container.registerFactory<Clock>([](di::Resolver&) { return std::make_shared<Clock>(Clock{100}); },
                                     di::Scope::Container);
    const auto after = container.resolve<Clock>();
    EXPECT_NE(after, before);
    EXPECT_EQ(after->id, 100);
    // Service, made after the replacement, is given the new Clock too.
    EXPECT_EQ(container.resolve<Service>()->clock, after);
}

TEST_F(ContainerGraph, KnowsWhatIsRegistered)
{
    EXPECT_FALSE(container.isRegistered<Clock>());
    registerAll(di::Scope::Graph);
    EXPECT_TRUE(container.isRegistered<Clock>());
    EXPECT_TRUE(container.isRegistered<Service>());
    EXPECT_FALSE(container.isRegistered<Unregistered>());
}

TEST_F(ContainerGraph, FactoriesMayResolveTheContainerAgainAsANewResolution)
{
    registerAll(di::Scope::Graph);
    // Calling container.resolve inside a factory, instead of r, starts a separate resolution. The
    // Store therefore gets its own Graph-scoped Clock, different from the one r returns.
    container.registerFactory<Service>([this](di::Resolver& r) {
        return std::make_shared<Service>(Service{container.resolve<Store>(), r.resolve<Clock>()});
    });
    const auto service = container.resolve<Service>();
    EXPECT_NE(service->store->clock, service->clock);
}

TEST_F(ContainerGraph, ConcurrentResolutionsOfAKeptInstanceMakeItOnce)
{
    registerAll(di::Scope::Container);
    // Each thread writes only its own slot, so the vector needs no lock.
    std::vector<std::shared_ptr<Service>> results(8);
    std::vector<std::thread> threads;
    for (auto& result : results)
        threads.emplace_back([this, &result] {
            for (int i = 0; i < 200; ++i)
                result = container.resolve<Service>();
        });
    for (auto& thread : threads)
        thread.join();
    // Eight threads times 200 resolutions still ran the Clock factory just once.
    EXPECT_EQ(made, 1);
    for (const auto& result : results)
        EXPECT_EQ(result->clock, results.front()->clock);
}

TEST(ContainerDeathTest, UnregisteredTypeStopsTheProgramNamingIt)
{
    // The threadsafe style runs each EXPECT_DEATH in a re-executed process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    di::Container container;
    container.registerFactory<Clock>([](di::Resolver&) { return std::make_shared<Clock>(); });
    EXPECT_DEATH(container.resolve<Unregistered>(), "nothing is registered for .*Unregistered");
    container.registerFactory<Store>([](di::Resolver& r) {
        r.resolve<Unregistered>();
        return std::make_shared<Store>();
    });
    // The same fatal message appears when the unregistered type is asked for from inside another
    // type's factory.
    EXPECT_DEATH(container.resolve<Store>(), "nothing is registered for .*Unregistered");
}

TEST(ContainerDeathTest, SelfDependencyStopsTheProgramNamingTheType)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    di::Container container;
    // Store needs Service and Service needs Store. The message names Service because it is the
    // type whose resolution comes back around to itself.
    container.registerFactory<Store>([](di::Resolver& r) {
        r.resolve<Service>();
        return std::make_shared<Store>();
    });
    container.registerFactory<Service>([](di::Resolver& r) { return std::make_shared<Service>(Service{r.resolve<Store>(), {}}); });
    EXPECT_DEATH(container.resolve<Service>(), "Service depends on itself");
}

TEST(TypeName, IsDemangled)
{
    // The expected strings are in the form the Itanium C++ ABI demangler prints, with default
    // template arguments spelled out.
    EXPECT_EQ(di::typeName(typeid(std::vector<int>)), "std::vector<int, std::allocator<int> >");
    EXPECT_EQ(di::typeName(typeid(Unregistered)), "(anonymous namespace)::Unregistered");
}
