/*
 * Keeps process-wide default cache limits behind a mutex, so reading and replacing them can happen
 * from any thread.
 */
#include "map/CacheLimits.h"

#include <mutex>

namespace map {

namespace {

std::mutex g_mutex;
CacheLimits g_defaults;

} // namespace

CacheLimits CacheLimits::defaults()
{
    std::lock_guard lock(g_mutex);
    return g_defaults;
}

void CacheLimits::setDefaults(const CacheLimits& limits)
{
    std::lock_guard lock(g_mutex);
    g_defaults = limits;
}

} // namespace map
