#pragma once

#include <QString>

namespace store {

class Store;

// Base of every persisted object type. An object read from a store remembers which record
// of which file it is, so that it can be deleted or checked later; a new object is unmanaged
// until it has been added. Copies are plain values: changing one changes nothing stored.
class Object {
public:
    qint64 objectKey() const { return m_key; }
    bool isManaged() const { return m_key != 0; }

private:
    friend class Store;
    qint64 m_key = 0;
    QString m_origin;
};

} // namespace store
