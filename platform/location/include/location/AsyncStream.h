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
            std::lock_guard lock(mutex_);
            if (terminated_)
                return false;
            buffer_.push_back(std::move(value));
        }
        changed_.notify_one();
        return true;
    }

    // Producer side: no more values. Buffered values stay readable.
    void finish() { terminate(Termination::Finished, false); }

    // Runs once when the stream ends (finish, cancel or destruction), on the thread that
    // ends it; at once, on this thread, when it has already ended. Replaces an earlier handler.
    void setOnTermination(TerminationHandler handler)
    {
        std::unique_lock lock(mutex_);
        if (!terminated_) {
            onTermination_ = std::move(handler);
            return;
        }
        const Termination how = *termination_;
        lock.unlock();
        if (handler)
            handler(how);
    }

    // Consumer side: the next value, waiting for it; nullopt once the stream has ended and
    // every value before the end has been read.
    std::optional<T> next()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !buffer_.empty() || terminated_; });
        return takeLocked();
    }

    // Like next(), but waits at most `timeout`; nullopt also when the time ran out
    // (isTerminated() tells the two apart).
    std::optional<T> next(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, timeout, [this] { return !buffer_.empty() || terminated_; });
        return takeLocked();
    }

    // Consumer side: stop reading. Unread values are dropped and the producer is told.
    void cancel() { terminate(Termination::Cancelled, true); }

    // True once finish() or cancel() has been called.
    bool isTerminated() const
    {
        std::lock_guard lock(mutex_);
        return terminated_;
    }

private:
    std::optional<T> takeLocked()
    {
        if (buffer_.empty())
            return std::nullopt;
        T value = std::move(buffer_.front());
        buffer_.pop_front();
        return value;
    }

    void terminate(Termination how, bool dropBuffer)
    {
        TerminationHandler handler;
        {
            std::lock_guard lock(mutex_);
            if (dropBuffer)
                buffer_.clear();
            if (terminated_)
                return;
            terminated_ = true;
            termination_ = how;
            handler = std::exchange(onTermination_, nullptr);
        }
        changed_.notify_all();
        if (handler)
            handler(how);
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<T> buffer_;
    bool terminated_ = false;
    std::optional<Termination> termination_;
    TerminationHandler onTermination_;
};

} // namespace location
