#pragma once

#include "store/Row.h"
#include "store/StoreError.h"
#include "store/Value.h"

#include "base/Result.h"

#include <QHash>
#include <QList>
#include <QString>

#include <sqlite3.h>

#include <memory>

namespace store::detail {

// The store's error for an SQLite result code; with the connection `db`, the operating system's
// cause of an I/O error is looked at too.
base::Error errorFromSqlite(int resultCode, sqlite3* db = nullptr);

// A prepared statement; finalized when destroyed.
class Statement {
public:
    Statement() = default;
    explicit Statement(sqlite3_stmt* statement) : m_statement(statement) {}
    ~Statement();
    Statement(Statement&& other) noexcept : m_statement(std::exchange(other.m_statement, nullptr)) {}
    Statement& operator=(Statement&& other) noexcept;

    sqlite3_stmt* handle() const { return m_statement; }

    // Binds values to the placeholders from `first` (1-based) on.
    base::Result<void> bind(const QList<Value>& values, int first = 1);
    base::Result<void> bind(int index, const Value& value);

    // SQLITE_ROW or SQLITE_DONE as a success, anything else as the store's error.
    base::Result<bool> step();
    // Steps to the end.
    base::Result<void> run();
    void reset();

private:
    sqlite3_stmt* m_statement = nullptr;
};

// One SQLite connection; closed when destroyed.
class Connection {
public:
    enum class Mode { readWriteCreate, readWrite };

    static base::Result<std::unique_ptr<Connection>> open(const QString& path, Mode mode);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    base::Result<Statement> prepare(const QString& sql) const;
    // A statement kept for reuse on this connection, reset and unbound; valid until the
    // connection closes.
    base::Result<Statement*> cached(const QString& sql);
    base::Result<void> exec(const QString& sql) const;
    sqlite3* handle() const { return m_db; }

private:
    explicit Connection(sqlite3* db) : m_db(db) {}
    sqlite3* m_db;
    QHash<QString, std::shared_ptr<Statement>> m_statements;
};

// Quotes an identifier for SQL text.
QString quoted(const QString& identifier);

// The short texts met in one read, each decoded once: rows that hold one again share it
// (enumeration-like values such as a direction), instead of each making its own copy.
class ShortTexts {
public:
    static constexpr int maxBytes = 8;
    static constexpr int maxTexts = 32;

    QString text(const char* data, int size);

private:
    struct Entry {
        int size;
        char bytes[maxBytes];
        QString text;
    };
    QList<Entry> m_entries;
};

struct StatementAccess {
    static Row row(sqlite3_stmt* statement, int firstColumn, ShortTexts* shortTexts = nullptr)
    {
        return Row(statement, firstColumn, shortTexts);
    }
    static Bindings bindings(sqlite3_stmt* statement, int firstParameter) { return Bindings(statement, firstParameter); }
};

} // namespace store::detail
