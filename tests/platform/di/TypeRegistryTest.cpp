/*
 * Tests di::TypeRegistry, which maps a protocol class to a factory of that class's nested
 * Initializer type. add stores or replaces the factory, lookup returns it as an optional that is
 * empty for a type never added, and size counts the protocols. Calling the returned Initializer
 * makes a new instance each time, and concurrent lookups are expected to find the same entries.
 */
#include "di/TypeRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The nested Initializer alias fixes the signature that add accepts and lookup returns for this
// protocol.
class Greeter {
public:
    using Initializer = std::function<std::shared_ptr<Greeter>()>;
    virtual ~Greeter() = default;
    virtual std::string greet() const = 0;
};

// This Initializer takes arguments, so registered factories are not limited to taking none.
class Counter {
public:
    using Initializer = std::function<std::shared_ptr<Counter>(std::shared_ptr<Greeter> greeter, int start)>;
    virtual ~Counter() = default;
    virtual int next() = 0;
    virtual std::shared_ptr<Greeter> greeter() const = 0;
};

// Never added to any registry here, so lookups for it stay empty.
class Unlisted {
public:
    using Initializer = std::function<std::shared_ptr<Unlisted>()>;
};

class EnglishGreeter : public Greeter {
public:
    std::string greet() const override { return "hello"; }
};

class StepCounter : public Counter {
public:
    StepCounter(std::shared_ptr<Greeter> greeter, int start) : m_greeter(std::move(greeter)), m_value(start) {}
    int next() override { return m_value++; }
    std::shared_ptr<Greeter> greeter() const override { return m_greeter; }

private:
    std::shared_ptr<Greeter> m_greeter;
    int m_value;
};

void fill(di::TypeRegistry& registry)
{
    registry.add<Greeter>([] { return std::make_shared<EnglishGreeter>(); });
    // The lambda returns shared_ptr<StepCounter>, which std::function converts to the
    // shared_ptr<Counter> that Counter::Initializer returns.
    registry.add<Counter>([](std::shared_ptr<Greeter> greeter, int start) {
        return std::make_shared<StepCounter>(std::move(greeter), start);
    });
}

} // namespace

TEST(TypeRegistry, MakesInstancesThroughTheProtocolsInitializer)
{
    di::TypeRegistry registry;
    fill(registry);
    EXPECT_EQ(registry.size(), 2u);

    const auto makeGreeter = registry.lookup<Greeter>();
    const auto makeCounter = registry.lookup<Counter>();
    ASSERT_TRUE(makeGreeter && makeCounter);
    const auto greeter = (*makeGreeter)();
    const auto counter = (*makeCounter)(greeter, 7);
    EXPECT_EQ(greeter->greet(), "hello");
    EXPECT_EQ(counter->greeter(), greeter);
    // The counter starts at the start value given to the initializer (7) and then increments,
    // giving 7 and then 8.
    EXPECT_EQ(counter->next(), 7);
    EXPECT_EQ(counter->next(), 8);
    EXPECT_NE((*makeGreeter)(), greeter) << "each call makes a new instance";
}

TEST(TypeRegistry, UnknownProtocolIsNullopt)
{
    di::TypeRegistry registry;
    EXPECT_FALSE(registry.lookup<Greeter>().has_value());
    EXPECT_EQ(registry.size(), 0u);
    fill(registry);
    // Adding other protocols does not make a lookup for Unlisted succeed.
    EXPECT_FALSE(registry.lookup<Unlisted>().has_value());
}

TEST(TypeRegistry, AddingAgainReplaces)
{
    di::TypeRegistry registry;
    fill(registry);
    registry.add<Counter>([](std::shared_ptr<Greeter> greeter, int) {
        return std::make_shared<StepCounter>(std::move(greeter), 100);
    });
    EXPECT_EQ(registry.size(), 2u);
    // The replacing factory ignores start, so passing 0 still gives 100. A null greeter is
    // accepted because StepCounter only stores it.
    EXPECT_EQ((*registry.lookup<Counter>())(nullptr, 0)->next(), 100);
}

TEST(TypeRegistry, ConcurrentLookupsReadTheSameEntries)
{
    di::TypeRegistry registry;
    fill(registry);
    std::atomic<int> found = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                if (registry.lookup<Greeter>() && registry.lookup<Counter>() && !registry.lookup<Unlisted>())
                    ++found;
            }
        });
    for (auto& thread : threads)
        thread.join();
    // Every one of the 4000 iterations (8 threads × 500) saw both added entries and no entry for
    // Unlisted.
    EXPECT_EQ(found, 8 * 500);
}
