#pragma once

namespace dispatch {

// How urgent a queue's or a task's work is. Utility and Background work runs on threads
// with a lowered scheduling priority; the others run at normal priority.
enum class QoS { UserInteractive, UserInitiated, Default, Utility, Background };

} // namespace dispatch
