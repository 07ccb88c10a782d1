#include "ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace dispatch::detail {

void applyQoSToCurrentThread(QoS qos)
{
    int niceness = 0;
    switch (qos) {
    case QoS::Utility:
        niceness = 5;
        break;
    case QoS::Background:
        niceness = 10;
        break;
    case QoS::UserInteractive:
    case QoS::UserInitiated:
    case QoS::Default:
        return;
    }
    // On Linux the nice value is per thread; failing to lower the priority is harmless.
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), niceness);
}

} // namespace dispatch::detail
