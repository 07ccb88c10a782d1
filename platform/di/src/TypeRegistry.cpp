/*
 * Counts registered protocols under a shared lock, alongside concurrent lookups.
 */
#include "di/TypeRegistry.h"

namespace di {

std::size_t TypeRegistry::size() const
{
    std::shared_lock lock(m_mutex);
    return m_entries.size();
}

} // namespace di
