#pragma once

#include "store/Migration.h"
#include "store/Property.h"

#include <QList>
#include <QString>

namespace store {

// Where a database lives and what it holds. A file written at a lower schema version is
// upgraded on opening: properties are added and removed to match `objectTypes` and the
// migration block runs, all in one transaction.
struct Configuration {
    QString filePath;
    quint64 schemaVersion = 0;
    MigrationBlock migrationBlock;
    QList<ObjectSchema> objectTypes;

    // The process-wide default: the one last installed, or else "default.realm" in the
    // application's data folder at version 0 with no types. Safe from any thread.
    static Configuration defaultConfiguration();
    static void setDefaultConfiguration(Configuration configuration);

    // "default.realm" in the application's data folder.
    static QString defaultFilePath();
};

} // namespace store
