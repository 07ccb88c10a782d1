#include "di/TypeRegistry.h"

namespace di {

std::size_t TypeRegistry::size() const
{
    std::shared_lock lock(mutex_);
    return entries_.size();
}

} // namespace di
