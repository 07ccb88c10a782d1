#include "dispatch/MainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <QtGlobal>

namespace dispatch {

void MainQueue::async(std::function<void()> work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        qWarning("dispatch::MainQueue: no application object, work dropped");
        return;
    }
    // A queued call is posted as an event even from the main thread, so it always runs later;
    // events posted to one receiver are delivered in the order they were posted.
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void MainQueue::asyncAfter(std::chrono::milliseconds delay, std::function<void()> work)
{
    // Timers can only be started on a thread with an event loop: hop to the main thread first
    // and start the timer there for the part of the delay that is left.
    const auto due = std::chrono::steady_clock::now() + delay;
    async([due, work = std::move(work)]() mutable {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
        QTimer::singleShot(std::max(left, std::chrono::milliseconds(0)), Qt::PreciseTimer,
                           QCoreApplication::instance(), std::move(work));
    });
}

bool MainQueue::isCurrent()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace dispatch
