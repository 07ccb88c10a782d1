#pragma once

#include "store/Property.h"
#include "store/Value.h"

#include "base/Result.h"

#include <QList>
#include <QString>

#include <initializer_list>

namespace store {

// A filter written as a format text with arguments, such as "cid = %d" with one id.
// The text names properties of the type, compares them with = == != <> < <= > >=, and joins
// comparisons with AND, OR, NOT (or && || !) and parentheses. Each %d %i %ld %lld (integer),
// %f (number) or %@ (any value) stands for the next argument; numbers, 'quoted' or "quoted"
// texts, nil, TRUE and FALSE may also be written in place. TRUEPREDICATE and FALSEPREDICATE
// match everything and nothing.
//
// Arguments and literals never become part of the SQL text: the compiled form holds
// placeholders and the values are bound to them.
class Predicate {
public:
    Predicate(QString format, QList<Value> arguments = {}) : m_format(std::move(format)), m_arguments(std::move(arguments)) {}
    Predicate(QString format, std::initializer_list<Value> arguments) : m_format(std::move(format)), m_arguments(arguments) {}

    const QString& format() const { return m_format; }
    const QList<Value>& arguments() const { return m_arguments; }

    struct Compiled {
        QString sql;             // a boolean SQL expression with ? placeholders
        QList<Value> bindings;   // the values for the placeholders, in order
    };

    // The SQL form for objects of `schema`; a store error (invalidPredicate) for text that
    // does not parse, names a property the type lacks, or does not match its arguments.
    base::Result<Compiled> compile(const ObjectSchema& schema) const;

private:
    QString m_format;
    QList<Value> m_arguments;
};

} // namespace store
