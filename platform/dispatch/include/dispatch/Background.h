#pragma once

#include "dispatch/QoS.h"

#include <functional>

namespace dispatch {

// Runs `work` on a shared pool of worker threads (one pool per QoS class). Tasks may block for
// long: the pools grow to many threads, so waiting tasks do not starve new ones.
void background(std::function<void()> work, QoS qos = QoS::Background);

} // namespace dispatch
