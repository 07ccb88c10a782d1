/*
 * Sets up and serves the local photo store. The constructor installs a schema-4 configuration
 * whose migration rewrites old bare file names into full addresses. read and write each run their
 * block synchronously on the instance's serial queue, over a freshly opened store handle. write
 * goes through the handle's own write, so its block runs inside it, while read calls the block
 * directly. A failure to open the store is passed back as the operation's result.
 */
#include "core/RealmDatabase.h"

#include "core/Config/BuildSettings.h"
#include "core/RealmPhoto.h"

#include "dispatch/ThreadChecks.h"

namespace core {

RealmDatabase::RealmDatabase() : m_queue(QStringLiteral("realm.database.queue"), dispatch::QoS::Default)
{
    store::Configuration::setDefaultConfiguration(defaultConfiguration());
}

store::Configuration RealmDatabase::defaultConfiguration()
{
    store::Configuration configuration;
    configuration.filePath = store::Configuration::defaultFilePath();
    configuration.schemaVersion = schemaVersion;
    configuration.migrationBlock = [](store::Migration& migration, quint64 oldSchemaVersion) {
        migrate(migration, oldSchemaVersion, BuildSettings::archiveBaseAddress());
    };
    configuration.objectTypes = {RealmPhoto::objectType().schema()};
    return configuration;
}

void RealmDatabase::migrate(store::Migration& migration, quint64 oldSchemaVersion, const QString& baseAddress)
{
    // Files at version 4 already hold full addresses, and migrating them again would prefix the
    // base address twice.
    if (oldSchemaVersion > 3)
        return;
    const QString typeName = RealmPhoto::objectType().schema().name;
    migration.enumerateObjects(typeName, [&](const store::DynamicObject* oldObject, store::DynamicObject* newObject) {
        if (!oldObject || !newObject)
            return;
        const std::optional<QString> file = oldObject->value(QStringLiteral("file")).text();
        if (!file)
            return;
        newObject->setValue(QStringLiteral("file"), baseAddress + QStringLiteral("/_p/a/") + *file);
        newObject->setValue(QStringLiteral("preview"), baseAddress + QStringLiteral("/_p/h/") + *file);
    });
}

base::Result<std::unique_ptr<store::Store>> RealmDatabase::openStore() const
{
    // The assertion holds because openStore is only called inside the syncResult blocks of read
    // and write.
    YM_ASSERT_ON_QUEUE(m_queue);
    return store::Store::open();
}

base::Result<void> RealmDatabase::read(const Block& block)
{
    return m_queue.syncResult([&]() -> base::Result<void> {
        auto store = openStore();
        if (!store)
            return base::failure(store.error());
        return block(**store);
    });
}

base::Result<void> RealmDatabase::write(const Block& block)
{
    return m_queue.syncResult([&]() -> base::Result<void> {
        auto store = openStore();
        if (!store)
            return base::failure(store.error());
        return (*store)->write(block);
    });
}

} // namespace core
