/*
 * Gives typed access to one result row or one parameter set of a prepared SQLite statement, with
 * property index 0 mapped to column or parameter `m_first`. With `m_first` at 1, property 0 reads
 * column 1, leaving column 0 for the record key. `Row::value` picks the accessor from the column's
 * storage type. During a read, an optional `ShortTexts` cache lets repeated short strings share
 * one decoded `QString` instead of being decoded row by row.
 */
#include "store/Row.h"

#include "Connection.h"

#include <cstring>
#include <utility>

namespace store {

namespace {
sqlite3_stmt* stmt(void* p) { return static_cast<sqlite3_stmt*>(p); }
}

qint64 Row::integer(int property) const
{
    return sqlite3_column_int64(stmt(m_statement), m_first + property);
}

double Row::real(int property) const
{
    return sqlite3_column_double(stmt(m_statement), m_first + property);
}

QString Row::text(int property) const
{
    sqlite3_stmt* s = stmt(m_statement);
    const int column = m_first + property;
    // Text is fetched before its byte count, so the count is the length of the UTF-8 form SQLite
    // has just produced.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    const int size = sqlite3_column_bytes(s, column);
    // Empty strings and strings longer than `maxBytes` skip the cache. This also ensures that
    // every cached entry fits its byte buffer.
    if (m_shortTexts && size > 0 && size <= detail::ShortTexts::maxBytes)
        return m_shortTexts->text(data, size);
    return QString::fromUtf8(data, size);
}

namespace detail {

QString ShortTexts::text(const char* data, int size)
{
    // A linear scan: a hit needs an equal size and identical bytes, and returns the `QString`
    // already decoded.
    for (const Entry& entry : std::as_const(m_entries)) {
        if (entry.size == size && std::memcmp(entry.bytes, data, size_t(size)) == 0)
            return entry.text;
    }
    QString text = QString::fromUtf8(data, size);
    // Once `maxTexts` entries are held, new strings are still decoded and returned but no longer
    // cached.
    if (m_entries.size() < maxTexts) {
        Entry entry{size, {}, text};
        std::memcpy(entry.bytes, data, size_t(size));
        m_entries.append(std::move(entry));
    }
    return text;
}

} // namespace detail

Value Row::value(int property) const
{
    sqlite3_stmt* s = stmt(m_statement);
    const int column = m_first + property;
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(s, column);
    case SQLITE_FLOAT:
        return sqlite3_column_double(s, column);
    case SQLITE_TEXT:
        return text(property);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(s, column)), sqlite3_column_bytes(s, column));
    default:
        // NULL, or any other storage type, yields an empty `Value`.
        return {};
    }
}

void Bindings::setInteger(int property, qint64 value)
{
    sqlite3_bind_int64(stmt(m_statement), m_first + property, value);
}

void Bindings::setReal(int property, double value)
{
    sqlite3_bind_double(stmt(m_statement), m_first + property, value);
}

void Bindings::setText(int property, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    // `SQLITE_TRANSIENT` makes SQLite copy the bytes, which is needed because `utf8` is destroyed
    // when this method returns.
    sqlite3_bind_text64(stmt(m_statement), m_first + property, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                        SQLITE_UTF8);
}

} // namespace store
