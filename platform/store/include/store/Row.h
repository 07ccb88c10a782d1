#pragma once

#include "store/Value.h"

#include <QString>

namespace store {

namespace detail {
struct StatementAccess;
class ShortTexts;
}

// The current row of a read, by property index (the order of the type's schema).
class Row {
public:
    qint64 integer(int property) const;
    double real(int property) const;
    QString text(int property) const;
    Value value(int property) const;

private:
    friend struct detail::StatementAccess;
    explicit Row(void* statement, int firstColumn, detail::ShortTexts* shortTexts)
        : m_statement(statement), m_first(firstColumn), m_shortTexts(shortTexts)
    {
    }
    void* m_statement;
    int m_first;
    detail::ShortTexts* m_shortTexts;  // shared by the rows of one read, or null
};

// The values of a row being written, by property index.
class Bindings {
public:
    void setInteger(int property, qint64 value);
    void setReal(int property, double value);
    void setText(int property, const QString& value);

private:
    friend struct detail::StatementAccess;
    explicit Bindings(void* statement, int firstParameter) : m_statement(statement), m_first(firstParameter) {}
    void* m_statement;
    int m_first;
};

} // namespace store
