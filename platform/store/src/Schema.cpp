/*
 * Decides what opening a store file requires and then does it. Before any other work, it checks
 * the configured type and property names. It reads the file's table list and stored schema
 * version, and from these chooses to leave the file as it is, create it, add missing tables, or
 * migrate it. Any change runs inside one `BEGIN IMMEDIATE` transaction, and the plan is made again
 * under that lock. A migration loads every stored object in its old shape and its new shape, runs
 * the configuration's migration block, and then rebuilds each configured table through a staging
 * table. A process-wide `KnownFiles` records file identities already integrity-checked and those
 * already found ready for a configuration signature, so reopening an unchanged file does little
 * work.
 */
#include "Schema.h"

#include "store/DynamicObject.h"
#include "store/StoreError.h"

#include <QRegularExpression>
#include <QSet>

#include <memory>
#include <mutex>

#include <sys/stat.h>

namespace store::detail {

namespace {

bool isStorableName(const QString& name)
{
    // The name must start with a letter, followed by up to 62 letters, digits or underscores, so 1
    // to 63 characters in all. A name can therefore never start with an underscore, which keeps it
    // apart from `_key`, `_store_metadata` and the `_store_migrating_` staging tables.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,62}$"));
    // Names starting with `sqlite_`, in any case, are refused because SQLite reserves them for its
    // own tables.
    return pattern.match(name).hasMatch() && !name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

QString declaredType(PropertyType type)
{
    switch (type) {
    case PropertyType::Int:
        // Every column is `NOT NULL` with a default, so a row inserted without a value still reads
        // back as a typed zero or an empty string.
        return QStringLiteral("INTEGER NOT NULL DEFAULT 0");
    case PropertyType::Double:
        return QStringLiteral("REAL NOT NULL DEFAULT 0.0");
    case PropertyType::String:
        return QStringLiteral("TEXT NOT NULL DEFAULT ''");
    }
    return {};
}

PropertyType typeOfDeclaration(const QString& declaration)
{
    // Matches by prefix against the declarations `declaredType` writes. Any declaration not
    // starting with INTEGER or REAL counts as a string.
    const QString d = declaration.toUpper();
    if (d.startsWith(QLatin1String("INTEGER")))
        return PropertyType::Int;
    if (d.startsWith(QLatin1String("REAL")))
        return PropertyType::Double;
    return PropertyType::String;
}

QString createTableSql(const ObjectSchema& schema, const QString& table)
{
    // `AUTOINCREMENT` keeps SQLite from reusing the key of a deleted row, so keys keep rising in
    // insertion order.
    QStringList columns{QStringLiteral("%1 INTEGER PRIMARY KEY AUTOINCREMENT").arg(quoted(QLatin1String(keyColumn)))};
    for (const Property& p : schema.properties)
        columns.append(quoted(p.name) + QLatin1Char(' ') + declaredType(p.type));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(table), columns.join(QStringLiteral(", ")));
}

bool sameShape(const ObjectSchema& stored, const ObjectSchema& wanted)
{
    // The counts must match and each wanted property must be stored under its name with the same
    // type. Column order is not compared.
    if (stored.properties.size() != wanted.properties.size())
        return false;
    for (const Property& p : wanted.properties) {
        const qsizetype i = stored.indexOf(p.name);
        if (i < 0 || stored.properties[i].type != p.type)
            return false;
    }
    return true;
}

struct FileState {
    bool hasMetadata = false;
    quint64 version = 0;
    QSet<QString> tables;
};

base::Result<FileState> readState(Connection& connection)
{
    FileState state;
    auto list = connection.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    if (!list)
        return base::failure(list.error());
    for (;;) {
        auto row = list->step();
        if (!row)
            return base::failure(row.error());
        if (!*row)
            break;
        // The table name is read straight from column 0 of the listing.
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list->handle(), 0)));
        // Skips SQLite's internal tables, such as the one `AUTOINCREMENT` creates.
        if (!name.startsWith(QLatin1String("sqlite_")))
            state.tables.insert(name);
    }
    // The metadata table is taken out of `tables`, so `tables` holds only object tables.
    state.hasMetadata = state.tables.remove(QLatin1String(metadataTable));
    if (state.hasMetadata) {
        auto version = connection.prepare(QStringLiteral("SELECT value FROM %1 WHERE key = 'schemaVersion'").arg(quoted(QLatin1String(metadataTable))));
        if (!version)
            return base::failure(version.error());
        auto row = version->step();
        if (!row)
            return base::failure(row.error());
        if (!*row)
            return base::failure(makeError(ErrorCode::notAStoreFile));
        state.version = quint64(sqlite3_column_int64(version->handle(), 0));
    }
    return state;
}

enum class Plan { ready, create, addTables, migrate };

// What opening needs to do to a file in `state`, or the error that stops it.
base::Result<Plan> planFor(Connection& connection, const FileState& state, const Configuration& configuration)
{
    if (!state.hasMetadata)
        return state.tables.isEmpty() ? base::Result<Plan>(Plan::create) : base::failure(makeError(ErrorCode::notAStoreFile));
    if (state.version > configuration.schemaVersion)
        return base::failure(makeError(ErrorCode::newerFile));
    if (state.version < configuration.schemaVersion)
        return Plan::migrate;
    Plan plan = Plan::ready;
    for (const ObjectSchema& type : configuration.objectTypes) {
        if (!state.tables.contains(type.name)) {
            plan = Plan::addTables;
            // Keeps checking the remaining types, so a mismatch in a later table still wins over
            // adding tables. Tables in the file that the configuration lacks are ignored.
            continue;
        }
        auto stored = storedSchema(connection, type.name);
        if (!stored)
            return base::failure(stored.error());
        if (!*stored || !sameShape(**stored, type))
            return base::failure(makeError(ErrorCode::schemaMismatch));
    }
    return plan;
}

base::Result<void> setVersion(Connection& connection, quint64 version)
{
    auto statement = connection.prepare(
        QStringLiteral("INSERT OR REPLACE INTO %1 (key, value) VALUES ('schemaVersion', ?)").arg(quoted(QLatin1String(metadataTable))));
    if (!statement)
        return base::failure(statement.error());
    if (auto bound = statement->bind(1, qint64(version)); !bound)
        return bound;
    return statement->run();
}

base::Result<QList<QString>> createFile(Connection& connection, const Configuration& configuration)
{
    if (auto done = connection.exec(QStringLiteral("CREATE TABLE %1 (key TEXT PRIMARY KEY, value)").arg(quoted(QLatin1String(metadataTable)))); !done)
        return base::failure(done.error());
    QList<QString> tables;
    for (const ObjectSchema& type : configuration.objectTypes) {
        if (auto done = connection.exec(createTableSql(type, type.name)); !done)
            return base::failure(done.error());
        tables.append(type.name);
    }
    if (auto done = setVersion(connection, configuration.schemaVersion); !done)
        return base::failure(done.error());
    // On a new file, every configured table counts as changed.
    return tables;
}

base::Result<QList<QString>> addMissingTables(Connection& connection, const FileState& state, const Configuration& configuration)
{
    QList<QString> tables;
    for (const ObjectSchema& type : configuration.objectTypes) {
        if (state.tables.contains(type.name))
            continue;
        if (auto done = connection.exec(createTableSql(type, type.name)); !done)
            return base::failure(done.error());
        tables.append(type.name);
    }
    return tables;
}

// Loads every stored object of `table` into the migration, old shape and new.
base::Result<void> loadObjects(Connection& connection, const QString& table, const ObjectSchema* wanted, Migration& migration)
{
    auto stored = storedSchema(connection, table);
    if (!stored)
        return base::failure(stored.error());
    if (!*stored)
        return {};
    auto oldSchema = std::make_shared<const ObjectSchema>(std::move(**stored));
    // `newSchema` is null when the configuration no longer has this type, and then `newObject`
    // stays empty.
    auto newSchema = wanted ? std::make_shared<const ObjectSchema>(*wanted) : nullptr;
    auto statement = connection.prepare(selectSql(*oldSchema, QString()));
    if (!statement)
        return base::failure(statement.error());
    QList<Migration::Entry>& entries = migration.entries(table);
    for (;;) {
        auto more = statement->step();
        if (!more)
            return base::failure(more.error());
        if (!*more)
            return {};
        // Column 0 is the key, so properties are read from column 1 onward.
        const Row row = StatementAccess::row(statement->handle(), 1);
        QList<Value> values;
        for (int i = 0; i < oldSchema->properties.size(); ++i)
            values.append(row.value(i));
        Migration::Entry entry{DynamicObject(oldSchema, values), std::nullopt, sqlite3_column_int64(statement->handle(), 0)};
        if (newSchema) {
            DynamicObject object(newSchema);
            for (const Property& p : newSchema->properties) {
                const qsizetype i = oldSchema->indexOf(p.name);
                // Only properties with the same name and type are carried over. For example, with
                // old {title: String, count: Int} and new {title: String, count: Double, note:
                // String}, only `title` is copied. `count` and `note` are left unset for the
                // migration block to fill.
                if (i >= 0 && oldSchema->properties[i].type == p.type)
                    object.setValue(p.name, convertedValue(values[i], p.type));
            }
            entry.newObject = std::move(object);
        }
        entries.append(std::move(entry));
    }
}

base::Result<void> writeObjects(Connection& connection, const ObjectSchema& type, bool replacesTable, const QList<Migration::Entry>& entries)
{
    const QString staging = QStringLiteral("_store_migrating_") + type.name;
    // A staging table left over from an earlier attempt is dropped first, so `CREATE TABLE` cannot
    // fail on it.
    if (auto done = connection.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoted(staging))); !done)
        return done;
    if (auto done = connection.exec(createTableSql(type, staging)); !done)
        return done;
    // There is one placeholder per property plus one for the key.
    QStringList placeholders(type.properties.size() + 1, QStringLiteral("?"));
    auto insert = connection.prepare(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4)")
                                         .arg(quoted(staging), quoted(QLatin1String(keyColumn)), columnList(type), placeholders.join(QStringLiteral(", "))));
    if (!insert)
        return base::failure(insert.error());
    for (const Migration::Entry& entry : entries) {
        insert->reset();
        // Rows keep their original keys, so objects keep their identities and their order after
        // the rebuild.
        if (auto done = insert->bind(1, entry.key); !done)
            return done;
        for (int i = 0; i < type.properties.size(); ++i) {
            const Property& p = type.properties[i];
            if (auto done = insert->bind(i + 2, convertedValue(entry.newObject->value(p.name), p.type)); !done)
                return done;
        }
        if (auto done = insert->run(); !done)
            return done;
    }
    // The old table is dropped only if it exists. A type new in this version just gets its staging
    // table renamed.
    if (replacesTable) {
        if (auto done = connection.exec(QStringLiteral("DROP TABLE %1").arg(quoted(type.name))); !done)
            return done;
    }
    return connection.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted(staging), quoted(type.name)));
}

base::Result<QList<QString>> migrate(Connection& connection, const FileState& state, const Configuration& configuration)
{
    // The `Migration` is given the file's old version. Every table in the file is loaded,
    // including ones the configuration has dropped.
    Migration migration(state.version);
    for (const QString& table : state.tables) {
        const ObjectSchema* wanted = nullptr;
        for (const ObjectSchema& type : configuration.objectTypes) {
            if (type.name == table)
                wanted = &type;
        }
        if (auto done = loadObjects(connection, table, wanted, migration); !done)
            return base::failure(done.error());
    }
    if (configuration.migrationBlock) {
        try {
            configuration.migrationBlock(migration, state.version);
        } catch (...) {
            // An exception from the block becomes an error. The caller's rollback then undoes
            // everything written so far.
            return base::failure(makeError(ErrorCode::failed));
        }
    }
    QList<QString> tables;
    for (const ObjectSchema& type : configuration.objectTypes) {
        const bool existed = state.tables.contains(type.name);
        // Types that did not exist before get an empty table. Every configured table is rewritten
        // and so reported as changed, while tables outside the configuration stay untouched.
        const QList<Migration::Entry> entries = existed ? migration.entries(type.name) : QList<Migration::Entry>();
        if (auto done = writeObjects(connection, type, existed, entries); !done)
            return base::failure(done.error());
        tables.append(type.name);
    }
    if (auto done = setVersion(connection, configuration.schemaVersion); !done)
        return base::failure(done.error());
    return tables;
}

// The file as this process last saw it: where it is, which file it is, and its size and time
// (of the write-ahead log too). Any change made outside this process's knowledge changes it.
// Nothing for a file not created yet.
std::optional<QString> fileIdentity(Connection& connection)
{
    // With no file name, or when `stat` fails, there is no identity.
    const char* fileName = sqlite3_db_filename(connection.handle(), "main");
    struct stat info{};
    if (!fileName || stat(fileName, &info) != 0)
        return std::nullopt;
    struct stat wal{};
    if (stat((QByteArray(fileName) + "-wal").constData(), &wal) != 0)
        wal = {};
    return QStringLiteral("%1:%2:%3:%4:%5.%6:%7:%8.%9")
        .arg(QString::fromUtf8(fileName))
        .arg(info.st_dev)
        .arg(info.st_ino)
        .arg(info.st_size)
        .arg(info.st_mtim.tv_sec)
        .arg(info.st_mtim.tv_nsec)
        .arg(wal.st_size)
        .arg(wal.st_mtim.tv_sec)
        .arg(wal.st_mtim.tv_nsec);
}

// Folds the version, each type's name, and each property's name and type into one string. For
// example, version 2 with type Note {title: String} gives "2|Note,title:N", where N is
// `PropertyType::String` as an integer.
QString signature(const Configuration& configuration)
{
    QString text = QString::number(configuration.schemaVersion);
    for (const ObjectSchema& type : configuration.objectTypes) {
        text += QLatin1Char('|') + type.name;
        for (const Property& p : type.properties)
            text += QLatin1Char(',') + p.name + QLatin1Char(':') + QString::number(int(p.type));
    }
    return text;
}

// Files (by identity) this process has checked whole, and files it found ready for a
// configuration (identity and signature).
struct KnownFiles {
    // Each call locks on its own, so threads opening stores at the same time can share the sets.
    std::mutex mutex;
    QSet<QString> checked;
    QSet<QString> ready;

    bool contains(const QSet<QString>& set, const QString& key)
    {
        std::lock_guard lock(mutex);
        return set.contains(key);
    }
    void insert(QSet<QString>& set, const QString& key)
    {
        std::lock_guard lock(mutex);
        set.insert(key);
    }
};

KnownFiles& knownFiles()
{
    static KnownFiles files;
    return files;
}

// Checks the whole file's structure the first time this process opens it in its present state,
// so that a damaged file is refused before anything reads or writes it.
base::Result<void> checkOnce(Connection& connection, const std::optional<QString>& identity)
{
    // The identity includes size and modification time, so a file changed since its last check
    // gets checked again.
    if (!identity || knownFiles().contains(knownFiles().checked, *identity))
        return {};  // a new, empty file, or one already checked
    auto check = connection.prepare(QStringLiteral("PRAGMA quick_check"));
    if (!check)
        return base::failure(check.error());
    auto row = check->step();
    if (!row)
        return base::failure(row.error());
    // `quick_check` returns the single row "ok" when it finds no damage. No row, or any other
    // text, refuses the file.
    if (!*row || StatementAccess::row(check->handle(), 0).text(0) != QLatin1String("ok"))
        return base::failure(makeError(ErrorCode::damagedFile));
    knownFiles().insert(knownFiles().checked, *identity);
    return {};
}

} // namespace

bool isStorableSchema(const ObjectSchema& schema)
{
    if (!isStorableName(schema.name))
        return false;
    QSet<QString> seen;
    for (const Property& p : schema.properties) {
        // Property names are compared case-insensitively, because SQLite treats column names that
        // differ only in case as the same.
        if (!isStorableName(p.name) || seen.contains(p.name.toLower()))
            return false;
        seen.insert(p.name.toLower());
    }
    return true;
}

QString columnList(const ObjectSchema& schema)
{
    QStringList columns;
    for (const Property& p : schema.properties)
        columns.append(quoted(p.name));
    return columns.join(QStringLiteral(", "));
}

QString selectSql(const ObjectSchema& schema, const QString& where)
{
    // The key comes first and the properties follow in schema order, so a `Row` with offset 1 maps
    // property i to column i + 1.
    QString sql = QStringLiteral("SELECT %1").arg(quoted(QLatin1String(keyColumn)));
    if (!schema.properties.isEmpty())
        sql += QStringLiteral(", ") + columnList(schema);
    sql += QStringLiteral(" FROM ") + quoted(schema.name);
    // `where` is pasted in as given. Its values are expected as placeholders bound by the caller.
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    // Ordering by key returns objects in insertion order.
    return sql + QStringLiteral(" ORDER BY ") + quoted(QLatin1String(keyColumn));
}

base::Result<std::optional<ObjectSchema>> storedSchema(Connection& connection, const QString& table)
{
    auto info = connection.prepare(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
    if (!info)
        return base::failure(info.error());
    if (auto bound = info->bind(1, table); !bound)
        return base::failure(bound.error());
    ObjectSchema schema;
    schema.name = table;
    bool found = false;
    for (;;) {
        auto row = info->step();
        if (!row)
            return base::failure(row.error());
        if (!*row)
            break;
        found = true;
        const Row r = StatementAccess::row(info->handle(), 0);
        const QString name = r.text(0);
        if (name != QLatin1String(keyColumn))
            schema.properties.append({name, typeOfDeclaration(r.text(1))});
    }
    if (!found)
        return std::optional<ObjectSchema>();
    return std::optional<ObjectSchema>(std::move(schema));
}

base::Result<QList<QString>> prepareFile(Connection& connection, const Configuration& configuration)
{
    QSet<QString> names;
    for (const ObjectSchema& type : configuration.objectTypes) {
        // Type names must also differ case-insensitively, since SQLite table names ignore case.
        if (!isStorableSchema(type) || names.contains(type.name.toLower()))
            return base::failure(makeError(ErrorCode::invalidSchema));
        names.insert(type.name.toLower());
    }
    const std::optional<QString> identity = fileIdentity(connection);
    // The key combines identity and signature, so the same file opened with another configuration
    // is examined again.
    const QString readyKey = identity.value_or(QString()) + QLatin1Char('#') + signature(configuration);
    if (identity && knownFiles().contains(knownFiles().ready, readyKey)) {
        // Opened before in this same state and found ready: only the connection's own setting.
        if (auto done = connection.exec(QStringLiteral("PRAGMA synchronous = FULL")); !done)
            return base::failure(done.error());
        return QList<QString>();
    }
    // The integrity check and planning come before the WAL switch, so a damaged or foreign file is
    // refused unchanged.
    if (auto checked = checkOnce(connection, identity); !checked)
        return base::failure(checked.error());
    auto state = readState(connection);
    if (!state)
        return base::failure(state.error());
    auto plan = planFor(connection, *state, configuration);
    if (!plan)
        return base::failure(plan.error());
    // Only a file known to be the store's own (or a new one) is switched to the write-ahead log.
    if (auto done = connection.exec(QStringLiteral("PRAGMA journal_mode = WAL")); !done)
        return base::failure(done.error());
    if (auto done = connection.exec(QStringLiteral("PRAGMA synchronous = FULL")); !done)
        return base::failure(done.error());
    if (*plan == Plan::ready) {
        if (identity)
            knownFiles().insert(knownFiles().ready, readyKey);
        return QList<QString>();
    }

    // Plan again inside the write lock: another connection may have done the work meanwhile.
    if (auto done = connection.exec(QStringLiteral("BEGIN IMMEDIATE")); !done)
        return base::failure(done.error());
    auto result = [&]() -> base::Result<QList<QString>> {
        auto lockedState = readState(connection);
        if (!lockedState)
            return base::failure(lockedState.error());
        auto lockedPlan = planFor(connection, *lockedState, configuration);
        if (!lockedPlan)
            return base::failure(lockedPlan.error());
        switch (*lockedPlan) {
        case Plan::ready:
            return QList<QString>();
        case Plan::create:
            return createFile(connection, configuration);
        case Plan::addTables:
            return addMissingTables(connection, *lockedState, configuration);
        case Plan::migrate:
            return migrate(connection, *lockedState, configuration);
        }
        return QList<QString>();
    }();
    if (result) {
        if (auto done = connection.exec(QStringLiteral("COMMIT")); !done)
            result = base::failure(done.error());
    }
    // The rollback runs only while SQLite still has a transaction open, because a failed `COMMIT`
    // may already have ended it.
    if (!result && !sqlite3_get_autocommit(connection.handle()))
        connection.exec(QStringLiteral("ROLLBACK"));
    return result;
}

} // namespace store::detail
