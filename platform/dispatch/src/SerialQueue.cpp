/*
 * Implements SerialQueue over a State shared by the handle and its worker thread. Producers append
 * to the ready deque or the delayed map under the mutex and wake the thread. run() moves due
 * delayed items into the ready deque and executes them one at a time with the lock released. The
 * destructor sets stopping, which run() honours only once nothing is ready.
 */
#include "dispatch/SerialQueue.h"

#include "ThreadPriority.h"

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

namespace dispatch {

using Clock = std::chrono::steady_clock;

struct SerialQueue::State {
    QString label;
    QoS qos;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> ready;
    // Delayed items by due time; the sequence number keeps items with equal due times in order.
    std::map<std::pair<Clock::time_point, quint64>, std::function<void()>> delayed;
    // Only grows; with the due time it makes each delayed key unique, so keys (t, 5) and (t, 6)
    // run in that order.
    quint64 nextSequence = 0;
    bool stopping = false;
    // Read without the lock by isCurrent(); written by the constructor while it holds the mutex.
    std::thread::id threadId;
    std::thread thread;

    void run();
    void moveDueItems(Clock::time_point now);
};

namespace {

void runLogged(const QString& label, const std::function<void()>& work)
{
    try {
        work();
    } catch (const std::exception& e) {
        qCritical("dispatch::SerialQueue %s: work item threw: %s", qUtf8Printable(label), e.what());
    } catch (...) {
        qCritical("dispatch::SerialQueue %s: work item threw", qUtf8Printable(label));
    }
}

} // namespace

void SerialQueue::State::moveDueItems(Clock::time_point now)
{
    // The map is ordered by (due time, sequence), so its first entry is always the next one due.
    while (!delayed.empty() && delayed.begin()->first.first <= now) {
        ready.push_back(std::move(delayed.begin()->second));
        delayed.erase(delayed.begin());
    }
}

void SerialQueue::State::run()
{
    detail::applyQoSToCurrentThread(qos);
    std::unique_lock lock(mutex);
    for (;;) {
        moveDueItems(Clock::now());
        if (!ready.empty()) {
            std::function<void()> work = std::move(ready.front());
            ready.pop_front();
            // The lock is released while work runs, so work can call async() or asyncAfter() on
            // this queue without deadlocking.
            lock.unlock();
            runLogged(label, work);
            work = nullptr; // captures are released on the queue, outside the lock
            lock.lock();
            continue;
        }
        // Checked only after the ready deque is empty, so stopping still lets already queued items
        // run.
        if (stopping)
            return;
        if (delayed.empty())
            wake.wait(lock);
        else
            wake.wait_until(lock, delayed.begin()->first.first);
    }
}

SerialQueue::SerialQueue(QString label, QoS qos)
    : m_state(std::make_shared<State>())
{
    m_state->label = std::move(label);
    m_state->qos = qos;
    // Holding the mutex while the thread starts means run() cannot take it until threadId is
    // stored.
    std::lock_guard lock(m_state->mutex);
    // The thread keeps the state alive, so a detached thread can still finish safely.
    m_state->thread = std::thread([state = m_state] { state->run(); });
    m_state->threadId = m_state->thread.get_id();
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        m_state->delayed.clear();
    }
    m_state->wake.notify_one();
    // A thread cannot join itself, so the worker is left to finish alone; its lambda holds its own
    // State reference.
    if (isCurrent())
        m_state->thread.detach();
    else
        m_state->thread.join();
}

const QString& SerialQueue::label() const { return m_state->label; }

QoS SerialQueue::qos() const { return m_state->qos; }

void SerialQueue::async(std::function<void()> work)
{
    if (!work)
        return;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->ready.push_back(std::move(work));
    }
    m_state->wake.notify_one();
}

void SerialQueue::asyncAfter(std::chrono::milliseconds delay, std::function<void()> work)
{
    if (!work)
        return;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->delayed.emplace(std::make_pair(Clock::now() + delay, m_state->nextSequence++), std::move(work));
    }
    m_state->wake.notify_one();
}

void SerialQueue::sync(const std::function<void()>& work)
{
    if (!work)
        return;
    // Queuing and then waiting here would block the only thread that could run the item.
    if (isCurrent()) {
        work();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    std::exception_ptr failure;
    // Capturing by reference holds because this call does not return until done is set.
    async([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(doneMutex);
        done = true;
        doneSignal.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
    if (failure)
        std::rethrow_exception(failure);
}

bool SerialQueue::isCurrent() const
{
    return std::this_thread::get_id() == m_state->threadId;
}

} // namespace dispatch
