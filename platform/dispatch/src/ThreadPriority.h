#pragma once

#include "dispatch/QoS.h"

namespace dispatch::detail {

// Lowers the calling thread's scheduling priority for Utility and Background work.
// The other classes leave the thread as it is.
void applyQoSToCurrentThread(QoS qos);

} // namespace dispatch::detail
