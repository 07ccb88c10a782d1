#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace location {

// A thread-safe, unbounded channel from one producer to one consumer, shared through
// std::shared_ptr.
//
// Producer: yield() values, then finish(). Consumer: next() blocks until a value comes or
// the stream has ended (then it returns nullopt; values yielded before finish() are still
// delivered). The consumer closes the stream early with cancel() or by dropping its
// shared_ptr: producers should hold only a std::weak_ptr, so that the stream dies with its
// consumer and the termination handler tells the producer to stop.
template <class T>
class AsyncStream {
public:
    enum class Termination { Finished, Cancelled };
    using TerminationHandler = std::function<void(Termination)>;

    AsyncStream() = default;
    AsyncStream(const AsyncStream&) = delete;
    AsyncStream& operator=(const AsyncStream&) = delete;

    // Destroyed while still open: the consumer has gone, which counts as cancelling.
    ~AsyncStream() { terminate(Termination::Cancelled, false); }

    // Producer side. Returns false (and drops the value) once the stream has ended.
    bool yield(T value)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_terminated)
                return false;
            m_buffer.push_back(std::move(value));
        }
        m_changed.notify_one();
        return true;
    }

    // Producer side: no more values. Buffered values stay readable.
    void finish() { terminate(Termination::Finished, false); }

    // Runs once when the stream ends (finish, cancel or destruction), on the thread that
    // ends it; at once, on this thread, when it has already ended. Replaces an earlier handler.
    void setOnTermination(TerminationHandler handler)
    {
        std::unique_lock lock(m_mutex);
        if (!m_terminated) {
            m_onTermination = std::move(handler);
            return;
        }
        const Termination how = *m_termination;
        lock.unlock();
        if (handler)
            handler(how);
    }

    // Consumer side: the next value, waiting for it; nullopt once the stream has ended and
    // every value before the end has been read.
    std::optional<T> next()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_buffer.empty() || m_terminated; });
        return takeLocked();
    }

    // Like next(), but waits at most `timeout`; nullopt also when the time ran out
    // (isTerminated() tells the two apart).
    std::optional<T> next(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, timeout, [this] { return !m_buffer.empty() || m_terminated; });
        return takeLocked();
    }

    // Consumer side: stop reading. Unread values are dropped and the producer is told.
    void cancel() { terminate(Termination::Cancelled, true); }

    // True once finish() or cancel() has been called.
    bool isTerminated() const
    {
        std::lock_guard lock(m_mutex);
        return m_terminated;
    }

private:
    std::optional<T> takeLocked()
    {
        if (m_buffer.empty())
            return std::nullopt;
        T value = std::move(m_buffer.front());
        m_buffer.pop_front();
        return value;
    }

    void terminate(Termination how, bool dropBuffer)
    {
        TerminationHandler handler;
        {
            std::lock_guard lock(m_mutex);
            if (dropBuffer)
                m_buffer.clear();
            if (m_terminated)
                return;
            m_terminated = true;
            m_termination = how;
            handler = std::exchange(m_onTermination, nullptr);
        }
        m_changed.notify_all();
        if (handler)
            handler(how);
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<T> m_buffer;
    bool m_terminated = false;
    std::optional<Termination> m_termination;
    TerminationHandler m_onTermination;
};

} // namespace location
