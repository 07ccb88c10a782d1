#pragma once

#include "core/Database.h"

#include "dispatch/SerialQueue.h"

#include "store/Configuration.h"

namespace core {

// The local object store over the embedded database. Every call hops synchronously onto the
// instance's own serial queue ("realm.database.queue") and opens a handle there with the
// process-wide default configuration, afresh each time.
class RealmDatabase final : public Database {
public:
    static constexpr quint64 schemaVersion = 4;

    // Builds the queue and installs defaultConfiguration() as the store's default.
    RealmDatabase();

    base::Result<void> read(const Block& block) override;
    base::Result<void> write(const Block& block) override;

    // "default.realm" in the app's data folder, schema version 4, the version-4 migration,
    // RealmPhoto as the one type.
    static store::Configuration defaultConfiguration();

    // Files below version 4 held bare file names in `file`: each becomes the full-image address
    // (base address + "/_p/a/" + name) and the preview address (base address + "/_p/h/" + name).
    static void migrate(store::Migration& migration, quint64 oldSchemaVersion, const QString& baseAddress);

private:
    // A fresh handle for one operation; opened, used and dropped on m_queue only.
    base::Result<std::unique_ptr<store::Store>> openStore() const;

    dispatch::SerialQueue m_queue;
};

} // namespace core
