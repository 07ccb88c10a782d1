/*
 * Hands the block each recorded old/new pair of one type, passing null when there is no new
 * object; an unknown type makes no calls.
 */
#include "store/Migration.h"

namespace store {

void Migration::enumerateObjects(const QString& typeName,
                                 const std::function<void(const DynamicObject* oldObject, DynamicObject* newObject)>& block)
{
    auto it = m_entries.find(typeName);
    if (it == m_entries.end())
        return;
    for (Entry& entry : *it)
        block(&entry.oldObject, entry.newObject ? &*entry.newObject : nullptr);
}

} // namespace store
