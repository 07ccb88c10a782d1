/*
 * Wraps SQLite connections and prepared statements, and turns SQLite result codes into the store's
 * errors. Connection::open turns on extended result codes and a busy timeout. prepare makes
 * one-off statements, while cached keeps one statement per SQL text and resets it each time it
 * hands it out. Statement binds store values, steps and resets, and its failures pass through
 * errorFromSqlite. With a connection, errorFromSqlite can also ask the files for their last errno,
 * which tells a full disk apart from other write errors.
 */
#include "Connection.h"

#include <QFile>

#include <cerrno>

namespace store::detail {

namespace {

// True when the last failed write of `db`'s main file or of its write-ahead log (or rollback
// journal) found no room: the disk is full (ENOSPC) or the file may not grow past the process's
// file-size limit (EFBIG). The connection's own "system errno" is read too late to tell, so the
// files are asked.
bool lastWriteFoundNoRoom(sqlite3* db)
{
    // Both causes count as no room, so both later map to diskFull.
    const auto noRoom = [](int error) { return error == ENOSPC || error == EFBIG; };
    int error = 0;
    sqlite3_file* journal = nullptr;
    // The journal's errno is checked before the main file's, and either one showing no room is
    // enough. A journal without pMethods is skipped rather than called.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) == SQLITE_OK && journal && journal->pMethods
        && journal->pMethods->xFileControl(journal, SQLITE_FCNTL_LAST_ERRNO, &error) == SQLITE_OK && noRoom(error))
        return true;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &error) == SQLITE_OK && noRoom(error);
}

} // namespace

base::Error errorFromSqlite(int resultCode, sqlite3* db)
{
    // SQLite reports a full disk only for ENOSPC; a write past the file-size limit (EFBIG, with
    // SIGXFSZ ignored) comes back as a plain write error, though it means the same: no room.
    if (resultCode == SQLITE_IOERR_WRITE && db && lastWriteFoundNoRoom(db))
        return makeError(ErrorCode::diskFull);
    // Extended codes, turned on in open, carry the primary code in their low byte. For example,
    // SQLITE_IOERR_WRITE masked gives SQLITE_IOERR, so a write error that wasn't caused by lack of
    // room becomes ioError.
    switch (resultCode & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
        return makeError(ErrorCode::damagedFile);
    case SQLITE_FULL:
        return makeError(ErrorCode::diskFull);
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return makeError(ErrorCode::readOnly);
    case SQLITE_CANTOPEN:
        return makeError(ErrorCode::cannotOpen);
    case SQLITE_IOERR:
        return makeError(ErrorCode::ioError);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return makeError(ErrorCode::busy);
    default:
        return makeError(ErrorCode::failed);
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    // Without this check, self-assignment would finalize the statement that the object goes on to
    // keep.
    if (this != &other) {
        sqlite3_finalize(m_statement);
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

base::Result<void> Statement::bind(int index, const Value& value)
{
    int rc = SQLITE_OK;
    const Value::Variant& v = value.variant();
    if (std::holds_alternative<std::monostate>(v)) {
        rc = sqlite3_bind_null(m_statement, index);
    } else if (auto i = std::get_if<qint64>(&v)) {
        rc = sqlite3_bind_int64(m_statement, index, *i);
    } else if (auto d = std::get_if<double>(&v)) {
        rc = sqlite3_bind_double(m_statement, index, *d);
    } else if (auto t = std::get_if<QString>(&v)) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is a local
        // that is gone once this branch ends.
        const QByteArray utf8 = t->toUtf8();
        rc = sqlite3_bind_text64(m_statement, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else if (auto b = std::get_if<QByteArray>(&v)) {
        rc = sqlite3_bind_blob64(m_statement, index, b->constData(), sqlite3_uint64(b->size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        return base::failure(errorFromSqlite(rc));
    return {};
}

base::Result<void> Statement::bind(const QList<Value>& values, int first)
{
    // Stops at the first failing bind, leaving the earlier placeholders bound. For example, three
    // values bound from first 2 fill placeholders 2, 3 and 4.
    for (int i = 0; i < values.size(); ++i) {
        if (auto done = bind(first + i, values[i]); !done)
            return done;
    }
    return {};
}

base::Result<bool> Statement::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Passing the statement's connection lets errorFromSqlite read the files' errno when a write
    // fails.
    return base::failure(errorFromSqlite(rc, sqlite3_db_handle(m_statement)));
}

base::Result<void> Statement::run()
{
    // Suits statements whose rows aren't wanted: it steps until SQLITE_DONE and returns the first
    // failure it meets.
    for (;;) {
        auto more = step();
        if (!more)
            return base::failure(more.error());
        if (!*more)
            return {};
    }
}

void Statement::reset()
{
    // Clearing the bindings after the reset means a reused statement starts again from its first
    // row with every placeholder NULL.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

base::Result<std::unique_ptr<Connection>> Connection::open(const QString& path, Mode mode)
{
    // NOMUTEX means SQLite does not serialize this connection, so only one thread may use it at a
    // time.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (mode == Mode::readWriteCreate)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, so the handle is closed here;
        // closing a null handle does nothing.
        sqlite3_close_v2(db);
        return base::failure(errorFromSqlite(rc));
    }
    // Extended codes are what let errorFromSqlite see SQLITE_IOERR_WRITE rather than a bare
    // SQLITE_IOERR.
    sqlite3_extended_result_codes(db, 1);
    // A locked database is retried for up to 10000 ms before the call gives up with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 10000);
    return std::unique_ptr<Connection>(new Connection(db));
}

Connection::~Connection()
{
    // The cached statements are finalized first, so the close that follows doesn't have to wait on
    // them.
    m_statements.clear();
    sqlite3_close_v2(m_db);
}

// The returned pointer stays valid because the Statement lives behind a shared_ptr; growing the
// hash moves the pointer, not the Statement itself.
base::Result<Statement*> Connection::cached(const QString& sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        auto statement = prepare(sql);
        if (!statement)
            return base::failure(statement.error());
        it = m_statements.insert(sql, std::make_shared<Statement>(std::move(*statement)));
    }
    (*it)->reset();
    return it->get();
}

base::Result<Statement> Connection::prepare(const QString& sql) const
{
    sqlite3_stmt* statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // Only the first SQL statement in the text is prepared, because the tail pointer is ignored.
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        return base::failure(errorFromSqlite(rc));
    }
    return Statement(statement);
}

base::Result<void> Connection::exec(const QString& sql) const
{
    // Unlike prepare, sqlite3_exec runs every statement in the text, in order.
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return base::failure(errorFromSqlite(rc, m_db));
    return {};
}

QString quoted(const QString& identifier)
{
    // Each embedded double quote is doubled, so my"col becomes "my""col".
    QString q = identifier;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace store::detail
