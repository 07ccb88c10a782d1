#pragma once

#include "Connection.h"

#include "store/Configuration.h"
#include "store/Property.h"

#include "base/Result.h"

#include <QList>
#include <QString>

#include <optional>

namespace store::detail {

// Column of the record key in every table: the order of insertion.
inline constexpr auto keyColumn = "_key";
// The store's own table: marks a file as made by the store and holds its schema version.
inline constexpr auto metadataTable = "_store_metadata";

// Whether the configuration's type and property names can be stored.
bool isStorableSchema(const ObjectSchema& schema);

// SQL pieces for a type: its column list ("a", "b"), and a whole read statement.
QString columnList(const ObjectSchema& schema);
QString selectSql(const ObjectSchema& schema, const QString& where);

// The stored shape of a table, or nothing when the table does not exist.
base::Result<std::optional<ObjectSchema>> storedSchema(Connection& connection, const QString& table);

// Brings the opened file to the configuration: creates a new file's tables, checks an
// existing one, or upgrades one of a lower version (running the migration block), all in one
// transaction. Returns the tables whose contents it changed.
base::Result<QList<QString>> prepareFile(Connection& connection, const Configuration& configuration);

} // namespace store::detail
