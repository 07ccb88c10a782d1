/*
 * Sets SIGXFSZ to be ignored process-wide where the platform defines it.
 */
#include "base/FileSizeSignal.h"

#include <csignal>

namespace base {

void ignoreFileSizeSignal()
{
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

} // namespace base
