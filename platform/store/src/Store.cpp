/*
 * Opens a store file and serves typed reads, writes and change observations on one SQLite
 * connection. `open` creates a new file with owner-only access and brings the file to the
 * configuration. It also reports any tables that preparing the file changed to the process's
 * `Notifier`, under the file's canonical path. Writes must run between `beginWrite` and
 * `commitWrite`, or inside `write`. In that window, the first failing operation is kept in
 * `m_writeError` and makes the commit roll back, and `m_changedTables` collects the tables to
 * announce once a commit succeeds. Reads and observations accept only schemas equal to a
 * configured type, and their SQL comes from `selectSql`, so the key is always column 0.
 */
#include "store/Store.h"

#include "Connection.h"
#include "Notifier.h"
#include "Schema.h"
#include "store/StoreError.h"

#include "base/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>

namespace store {

using detail::Connection;
using detail::StatementAccess;

namespace {

// An empty file at `path`, readable and writable by its owner alone (SQLite takes an empty file
// for a new database).
bool createPrivateFile(const QString& path)
{
    QFile file(path);
    // `NewOnly` fails if the file appeared after the existence check, and the permissions are set
    // when the file is created.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

base::Result<std::unique_ptr<Store>> Store::open(const Configuration& configuration)
{
    if (configuration.filePath.isEmpty())
        return base::failure(makeError(ErrorCode::cannotOpen));
    const QFileInfo info(configuration.filePath);
    const QString path = info.absoluteFilePath();
    // A directory, like an empty path, cannot be opened as a store.
    if (info.isDir())
        return base::failure(makeError(ErrorCode::cannotOpen));
    // A new file is made for its owner alone; the database's side files take its mode.
    if (!info.exists() && (!base::makePrivateFolder(info.absolutePath()) || !createPrivateFile(path)))
        return base::failure(makeError(ErrorCode::cannotOpen));

    auto connection = Connection::open(path, Connection::Mode::readWriteCreate);
    if (!connection)
        return base::failure(connection.error());
    auto changed = detail::prepareFile(**connection, configuration);
    if (!changed)
        return base::failure(changed.error());
    // A store file made by an earlier version, with its folder, is kept private from now on.
    base::keepPrivate(info.absolutePath());
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        base::keepPrivate(path + suffix);

    // The canonical path is taken only after the file exists, since Qt gives an empty canonical
    // path for a missing file. It serves as the store's identity for notifications and for object
    // origins.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!changed->isEmpty())
        detail::Notifier::instance().didCommit(canonical, *changed);
    return std::unique_ptr<Store>(new Store(configuration, canonical, std::move(*connection)));
}

Store::Store(Configuration configuration, QString canonicalPath, std::unique_ptr<Connection> connection)
    : m_configuration(std::move(configuration)), m_path(std::move(canonicalPath)), m_connection(std::move(connection))
{
}

Store::~Store()
{
    // Rolls back a write still open when the store is destroyed.
    cancelWrite();
}

base::Result<void> Store::checkType(const ObjectSchema& schema) const
{
    for (const ObjectSchema& type : m_configuration.objectTypes) {
        // Schemas must be equal, so a schema with a configured name but different properties is
        // refused.
        if (type == schema)
            return {};
    }
    return base::failure(makeError(ErrorCode::unknownType));
}

base::Result<void> Store::read(const ObjectSchema& schema, const std::optional<Predicate>& predicate,
                               const std::function<void(qint64, const Row&)>& each) const
{
    if (auto known = checkType(schema); !known)
        return known;
    QString where;
    QList<Value> bindings;
    if (predicate) {
        auto compiled = predicate->compile(schema);
        if (!compiled)
            return base::failure(compiled.error());
        where = compiled->sql;
        bindings = compiled->bindings;
    }
    auto statement = m_connection->cached(detail::selectSql(schema, where));
    if (!statement)
        return base::failure(statement.error());
    // Statements come from the connection's cache, so each path below must reset the statement
    // before it is used again.
    detail::Statement& s = **statement;
    if (auto bound = s.bind(bindings); !bound)
        return bound;
    // The cache lives for this one read only, so repeated short strings in its rows share one
    // decoded `QString`.
    detail::ShortTexts shortTexts;
    // One `Row` serves every step, because it always reads the statement's current row. `each`
    // must not keep it beyond the call.
    const Row row = StatementAccess::row(s.handle(), 1, &shortTexts);
    for (;;) {
        auto more = s.step();
        if (!more) {
            s.reset();
            return base::failure(more.error());
        }
        if (!*more)
            break;
        // Column 0 is the record key.
        each(sqlite3_column_int64(s.handle(), 0), row);
    }
    s.reset();
    return {};
}

base::Result<QList<DynamicObject>> Store::dynamicObjects(const QString& typeName, const std::optional<Predicate>& predicate) const
{
    for (const ObjectSchema& type : m_configuration.objectTypes) {
        if (type.name != typeName)
            continue;
        // All objects of the result share one schema instance.
        auto schema = std::make_shared<const ObjectSchema>(type);
        QList<DynamicObject> list;
        auto done = read(type, predicate, [&](qint64, const Row& row) {
            QList<Value> values;
            for (int i = 0; i < schema->properties.size(); ++i)
                values.append(row.value(i));
            list.append(DynamicObject(schema, std::move(values)));
        });
        if (!done)
            return base::failure(done.error());
        return list;
    }
    return base::failure(makeError(ErrorCode::unknownType));
}

base::Result<ObjectSchema> Store::schema(const QString& typeName) const
{
    // Reads the shape stored in the file rather than the configuration, so it can describe any
    // table the file holds.
    auto stored = detail::storedSchema(*m_connection, typeName);
    if (!stored)
        return base::failure(stored.error());
    if (!*stored)
        return base::failure(makeError(ErrorCode::unknownType));
    return std::move(**stored);
}

base::Result<void> Store::beginWrite()
{
    if (m_inWrite)
        return base::failure(makeError(ErrorCode::alreadyInWriteTransaction));
    // `BEGIN IMMEDIATE` takes the write lock at the start, so later writes in the transaction do
    // not fail trying to upgrade a lock.
    if (auto done = m_connection->exec(QStringLiteral("BEGIN IMMEDIATE")); !done)
        return done;
    m_inWrite = true;
    m_writeError.reset();
    m_changedTables.clear();
    return {};
}

base::Result<void> Store::commitWrite()
{
    if (!m_inWrite)
        return base::failure(makeError(ErrorCode::notInWriteTransaction));
    if (m_writeError) {
        // A failure recorded earlier rolls back the whole transaction, even if every later call
        // succeeded.
        const base::Error error = *m_writeError;
        cancelWrite();
        return base::failure(error);
    }
    if (auto done = m_connection->exec(QStringLiteral("COMMIT")); !done) {
        cancelWrite();
        return done;
    }
    m_inWrite = false;
    if (!m_changedTables.isEmpty())
        detail::Notifier::instance().didCommit(m_path, std::exchange(m_changedTables, {}));
    return {};
}

void Store::cancelWrite()
{
    if (!m_inWrite)
        return;
    // `ROLLBACK` runs only while SQLite still has a transaction open, and its own result is
    // ignored.
    if (!sqlite3_get_autocommit(m_connection->handle()))
        m_connection->exec(QStringLiteral("ROLLBACK"));
    m_inWrite = false;
    m_writeError.reset();
    m_changedTables.clear();
}

base::Result<void> Store::write(const std::function<base::Result<void>(Store&)>& block)
{
    if (auto begun = beginWrite(); !begun)
        return begun;
    base::Result<void> result;
    try {
        result = block(*this);
    } catch (...) {
        cancelWrite();
        // The transaction is rolled back before the exception goes on to the caller.
        throw;
    }
    if (!result) {
        cancelWrite();
        return result;
    }
    return commitWrite();
}

base::Result<void> Store::failWrite(base::Error error)
{
    // Only the first error is kept, since later ones often follow from it.
    if (!m_writeError)
        m_writeError = error;
    return base::failure(std::move(error));
}

base::Result<void> Store::insert(const ObjectSchema& schema, const std::function<void(Bindings&)>& bind)
{
    if (auto known = checkType(schema); !known)
        return known;
    if (!m_inWrite)
        return base::failure(makeError(ErrorCode::notInWriteTransaction));
    QStringList placeholders(schema.properties.size(), QStringLiteral("?"));
    // A type without properties uses `DEFAULT VALUES`, because an empty column list is not valid
    // SQL.
    const QString sql = schema.properties.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(detail::quoted(schema.name))
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(detail::quoted(schema.name), detail::columnList(schema), placeholders.join(QStringLiteral(", ")));
    auto statement = m_connection->cached(sql);
    if (!statement)
        return failWrite(statement.error());
    // The offset of 1 is needed because SQLite numbers parameters from 1, so property i binds
    // parameter i + 1.
    Bindings bindings = StatementAccess::bindings((*statement)->handle(), 1);
    bind(bindings);
    auto done = (*statement)->run();
    (*statement)->reset();
    if (!done)
        return failWrite(done.error());
    // Each table is recorded once, however many rows the transaction writes to it.
    if (!m_changedTables.contains(schema.name))
        m_changedTables.append(schema.name);
    return {};
}

base::Result<void> Store::add(const QString& typeName, const DynamicObject& object)
{
    for (const ObjectSchema& type : m_configuration.objectTypes) {
        if (type.name != typeName)
            continue;
        return insert(type, [&](Bindings& bindings) {
            for (int i = 0; i < type.properties.size(); ++i) {
                const Property& p = type.properties[i];
                // `convertedValue` brings the value to the property's type, so the matching
                // accessor below is read.
                const Value value = convertedValue(object.value(p.name), p.type);
                switch (p.type) {
                case PropertyType::Int:
                    bindings.setInteger(i, *value.integer());
                    break;
                case PropertyType::Double:
                    bindings.setReal(i, *value.real());
                    break;
                case PropertyType::String:
                    bindings.setText(i, *value.text());
                    break;
                }
            }
        });
    }
    return base::failure(makeError(ErrorCode::unknownType));
}

base::Result<void> Store::removeObject(const ObjectSchema& schema, const Object& object)
{
    if (auto known = checkType(schema); !known)
        return known;
    if (!m_inWrite)
        return base::failure(makeError(ErrorCode::notInWriteTransaction));
    // Only an object read from this same file carries a key that is valid here.
    if (!object.isManaged() || object.m_origin != m_path)
        return base::failure(makeError(ErrorCode::invalidObject));
    auto statement = m_connection->cached(
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(detail::quoted(schema.name), detail::quoted(QLatin1String(detail::keyColumn))));
    if (!statement)
        return failWrite(statement.error());
    if (auto bound = (*statement)->bind(1, object.m_key); !bound)
        return failWrite(bound.error());
    auto done = (*statement)->run();
    (*statement)->reset();
    if (!done)
        return failWrite(done.error());
    // A key that is not in the table is reported without `failWrite`, so the transaction can still
    // commit.
    if (sqlite3_changes(m_connection->handle()) == 0)
        return base::failure(makeError(ErrorCode::invalidObject));
    if (!m_changedTables.contains(schema.name))
        m_changedTables.append(schema.name);
    return {};
}

base::Result<bool> Store::containsObject(const ObjectSchema& schema, const Object& object) const
{
    if (auto known = checkType(schema); !known)
        return base::failure(known.error());
    // An unmanaged object, or one from another file, simply is not contained, and this is not an
    // error.
    if (!object.isManaged() || object.m_origin != m_path)
        return false;
    auto statement = m_connection->cached(
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(detail::quoted(schema.name), detail::quoted(QLatin1String(detail::keyColumn))));
    if (!statement)
        return base::failure(statement.error());
    if (auto bound = (*statement)->bind(1, object.m_key); !bound)
        return base::failure(bound.error());
    // A step that produces a row means the key exists.
    auto found = (*statement)->step();
    (*statement)->reset();
    return found;
}

base::Result<NotificationToken> Store::observe(const ObjectSchema& schema, const std::optional<Predicate>& predicate,
                                               std::function<void(const CollectionChange&)> callback)
{
    if (auto known = checkType(schema); !known)
        return base::failure(known.error());
    auto observation = std::make_shared<detail::Observation>();
    QString where;
    if (predicate) {
        auto compiled = predicate->compile(schema);
        if (!compiled)
            return base::failure(compiled.error());
        where = compiled->sql;
        observation->bindings = compiled->bindings;
    }
    observation->path = m_path;
    observation->table = schema.name;
    observation->sql = detail::selectSql(schema, where);
    observation->callback = std::move(callback);
    // The query must be valid now, so that a bad one fails here and not on the notifier.
    if (auto statement = m_connection->cached(observation->sql); !statement)
        return base::failure(statement.error());
    detail::Notifier::instance().add(observation);
    // The token holds the shared observation, which stays registered with the `Notifier` on that
    // basis.
    return NotificationToken(std::move(observation));
}

} // namespace store
