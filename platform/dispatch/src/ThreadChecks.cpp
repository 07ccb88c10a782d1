/*
 * Reports failed thread checks through qFatal, which ends the program; the queue message names the
 * queue by its label.
 */
#include "dispatch/ThreadChecks.h"

namespace dispatch::detail {

void failMainThreadCheck(const char* function, const char* file, int line)
{
    qFatal("%s must run on the main thread (%s:%d)", function, file, line);
}

void failQueueCheck(const SerialQueue& queue, const char* function, const char* file, int line)
{
    qFatal("%s must run on the queue %s (%s:%d)", function, qUtf8Printable(queue.label()), file, line);
}

} // namespace dispatch::detail
