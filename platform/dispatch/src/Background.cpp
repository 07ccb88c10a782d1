#include "dispatch/Background.h"

#include "ThreadPriority.h"

#include <QThreadPool>

#include <QtGlobal>

#include <array>
#include <exception>
#include <mutex>

namespace dispatch {

namespace {

constexpr int poolMaxThreads = 256;
constexpr int poolExpiryMs = 30000;

QThreadPool* poolFor(QoS qos)
{
    static std::mutex mutex;
    // Never destroyed: a pool's destructor waits for its tasks, and a task that blocks for long
    // would hold up the end of the program.
    static std::array<QThreadPool*, 5> pools{};
    std::lock_guard lock(mutex);
    QThreadPool*& pool = pools[static_cast<size_t>(qos)];
    if (!pool) {
        pool = new QThreadPool();
        pool->setMaxThreadCount(poolMaxThreads);
        pool->setExpiryTimeout(poolExpiryMs);
    }
    return pool;
}

} // namespace

void background(std::function<void()> work, QoS qos)
{
    if (!work)
        return;
    poolFor(qos)->start([qos, work = std::move(work)] {
        // Each pool's threads serve one QoS class only, so the priority set here stays right.
        thread_local bool applied = false;
        if (!applied) {
            detail::applyQoSToCurrentThread(qos);
            applied = true;
        }
        try {
            work();
        } catch (const std::exception& e) {
            qCritical("dispatch::background: task threw: %s", e.what());
        } catch (...) {
            qCritical("dispatch::background: task threw");
        }
    });
}

} // namespace dispatch
