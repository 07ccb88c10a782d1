#pragma once

#include "location/AsyncStream.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace location {

// The producer side of any number of AsyncStreams of the same values: hands out streams,
// keeps them weakly (a stream dies with its consumer) and yields to every one still open.
// Thread-safe.
template <class T>
class StreamFanOut {
public:
    StreamFanOut() = default;
    StreamFanOut(const StreamFanOut&) = delete;
    StreamFanOut& operator=(const StreamFanOut&) = delete;

    // A new stream that receives every later yield.
    std::shared_ptr<AsyncStream<T>> add()
    {
        auto stream = std::make_shared<AsyncStream<T>>();
        std::vector<std::shared_ptr<AsyncStream<T>>> released; // let go of after the lock
        std::lock_guard lock(m_mutex);
        std::erase_if(m_streams, [&released](const auto& weak) {
            auto open = weak.lock();
            const bool ended = !open || open->isTerminated();
            released.push_back(std::move(open));
            return ended;
        });
        m_streams.push_back(stream);
        return stream;
    }

    void yield(const T& value)
    {
        for (const auto& stream : live())
            stream->yield(value);
    }

    // Ends every open stream.
    void finishAll()
    {
        std::vector<std::shared_ptr<AsyncStream<T>>> streams;
        {
            std::lock_guard lock(m_mutex);
            for (const auto& weak : m_streams) {
                if (auto stream = weak.lock())
                    streams.push_back(std::move(stream));
            }
            m_streams.clear();
        }
        for (const auto& stream : streams)
            stream->finish();
    }

    // How many streams are still open (neither ended nor dropped by their consumer).
    std::size_t size() const { return live().size(); }

private:
    std::vector<std::shared_ptr<AsyncStream<T>>> live() const
    {
        std::vector<std::shared_ptr<AsyncStream<T>>> streams;
        std::lock_guard lock(m_mutex);
        for (const auto& weak : m_streams) {
            auto stream = weak.lock();
            if (stream && !stream->isTerminated())
                streams.push_back(std::move(stream));
        }
        return streams;
    }

    mutable std::mutex m_mutex;
    std::vector<std::weak_ptr<AsyncStream<T>>> m_streams;
};

} // namespace location
