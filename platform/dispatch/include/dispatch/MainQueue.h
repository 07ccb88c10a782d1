#pragma once

#include <chrono>
#include <functional>

namespace dispatch {

// The Qt main thread (the thread of the QCoreApplication) as a serial queue.
// Work always runs on a later turn of the main event loop, never inside the caller's call,
// even when the caller is on the main thread. Callable from any thread; async work runs in FIFO order.
// Work handed over while no QCoreApplication exists is dropped with a warning.
class MainQueue {
public:
    static void async(std::function<void()> work);
    static void asyncAfter(std::chrono::milliseconds delay, std::function<void()> work);
    static bool isCurrent();
};

} // namespace dispatch
