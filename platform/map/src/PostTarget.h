#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <mutex>
#include <utility>

namespace map::detail {

// Posts work from any thread to a QObject's thread, safely against the object's destruction:
// the object's owner calls detach() before destroying it, after which posting does nothing
// (and Qt drops work already posted to a destroyed object).
class PostTarget {
public:
    explicit PostTarget(QObject* target) : m_target(target) {}

    void post(std::function<void()> work)
    {
        std::lock_guard lock(m_mutex);
        if (m_target)
            QMetaObject::invokeMethod(m_target, std::move(work), Qt::QueuedConnection);
    }

    void detach()
    {
        std::lock_guard lock(m_mutex);
        m_target = nullptr;
    }

private:
    std::mutex m_mutex;
    QObject* m_target;
};

} // namespace map::detail
