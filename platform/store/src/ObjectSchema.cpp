/*
 * Finds a property's position by exact, case-sensitive name; the first match wins, and -1 means no
 * match.
 */
#include "store/Property.h"

namespace store {

qsizetype ObjectSchema::indexOf(const QString& propertyName) const
{
    for (qsizetype i = 0; i < properties.size(); ++i) {
        if (properties[i].name == propertyName)
            return i;
    }
    return -1;
}

} // namespace store
