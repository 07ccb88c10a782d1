#pragma once

#include "store/DynamicObject.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace store {

// What a migration block works with: every stored object of a type in its old shape (as the
// file held it) and its new shape (as the configuration describes it). The new shape starts
// with the old values of properties whose name and type are unchanged and the default
// value elsewhere; what the block sets there is what gets stored.
class Migration {
public:
    quint64 oldSchemaVersion() const { return m_oldVersion; }

    // Calls `block` for each stored object of `typeName`, in stored order. `newObject` is null
    // for a type the new configuration no longer has.
    void enumerateObjects(const QString& typeName,
                          const std::function<void(const DynamicObject* oldObject, DynamicObject* newObject)>& block);

    // Filled by the store before the block runs.
    struct Entry {
        DynamicObject oldObject;
        std::optional<DynamicObject> newObject;
        qint64 key = 0;
    };
    explicit Migration(quint64 oldVersion) : m_oldVersion(oldVersion) {}
    QList<Entry>& entries(const QString& typeName) { return m_entries[typeName]; }

private:
    quint64 m_oldVersion;
    QHash<QString, QList<Entry>> m_entries;
};

// Called once when a file with a lower schema version is opened, inside the transaction that
// upgrades it.
using MigrationBlock = std::function<void(Migration& migration, quint64 oldSchemaVersion)>;

} // namespace store
