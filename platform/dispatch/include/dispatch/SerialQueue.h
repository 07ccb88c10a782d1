#pragma once

#include "dispatch/QoS.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace dispatch {

// A serial executor: one dedicated thread runs the queue's work items one at a time, in FIFO order.
// - async(): queues work and returns at once.
// - asyncAfter(): queues work once `delay` has passed (items due at the same time keep their order).
// - sync(): blocks the caller until the work ran on the queue; called on the queue itself it runs inline.
// - The destructor runs every item already queued (and due), then joins the thread. Delayed items not
//   yet due are dropped. Destroyed on its own thread (from its last work item) it detaches instead.
// An exception escaping async work is logged and swallowed; one escaping sync work reaches the caller.
class SerialQueue {
public:
    explicit SerialQueue(QString label, QoS qos = QoS::Default);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const QString& label() const;
    QoS qos() const;

    void async(std::function<void()> work);
    void asyncAfter(std::chrono::milliseconds delay, std::function<void()> work);
    void sync(const std::function<void()>& work);

    template <class F>
    auto syncResult(F&& f) -> std::invoke_result_t<F>
    {
        using R = std::invoke_result_t<F>;
        if constexpr (std::is_void_v<R>) {
            sync([&f] { std::invoke(f); });
        } else {
            std::optional<R> result;
            sync([&f, &result] { result.emplace(std::invoke(f)); });
            return std::move(*result);
        }
    }

    // True when called from a work item of this queue.
    bool isCurrent() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace dispatch
