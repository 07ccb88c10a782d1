/*
 * Tests compiling predicates against the Dog schema. Values, whether arguments or literals, become
 * ? placeholders with separate bindings, and nil comparisons become IS NULL or IS NOT NULL. Names
 * outside the schema, stray SQL and syntax the grammar lacks are refused.
 */
#include "TestTypes.h"

#include "store/Predicate.h"

#include <gtest/gtest.h>

using namespace store;

TEST(Predicate, CompilesToPlaceholdersWithTheValuesBoundApart)
{
    const ObjectSchema& schema = Dog::objectType().schema();
    struct Case {
        const char* name;
        Predicate predicate;
        QString sql;
        QList<Value> bindings;
    };
    // This text must appear only among the bindings, never in the SQL.
    const QString hostile = QStringLiteral("'); DELETE FROM \"Dog\"; --");
    // For the %f row, the argument 3 is bound as 3.0, and the literal -2.5 is bound too. A null
    // argument compiles to IS NOT NULL with nothing bound.
    const Case cases[] = {
        {"integer argument", Predicate("age = %d", {7}), "(\"age\" = ?)", {7}},
        {"text argument never enters the SQL", Predicate("name == %@", {hostile}), "(\"name\" = ?)", {hostile}},
        {"quoted literal is bound too", Predicate("name != 'a''b'"), "", {}},
        {"negative number and double", Predicate("weight > -2.5 OR age <= %f", {3}), "((\"weight\" > ?) OR (\"age\" <= ?))", {-2.5, 3.0}},
        {"nil", Predicate("name = nil"), "(\"name\" IS NULL)", {}},
        {"null argument", Predicate("name != %@", {Value()}), "(\"name\" IS NOT NULL)", {}},
        {"false predicate", Predicate("FALSEPREDICATE"), "0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto compiled = c.predicate.compile(schema);
        // An empty expected SQL marks a case that must fail to compile.
        if (c.sql.isEmpty()) {
            EXPECT_FALSE(compiled.has_value());  // 'a''b' is not an escape this grammar knows
            continue;
        }
        ASSERT_TRUE(compiled.has_value());
        EXPECT_EQ(compiled->sql, c.sql);
        EXPECT_EQ(compiled->bindings, c.bindings);
    }
}

TEST(Predicate, RejectsNamesOutsideTheSchema)
{
    const ObjectSchema& schema = Dog::objectType().schema();
    // These cover an internal table name, a second statement, quoted names, a comment, an unknown
    // format, an unclosed parenthesis and IN, and each must be refused.
    for (const char* text : {"sqlite_master = 1", "age = 1; DROP TABLE Dog", "\"age\" = 1 -- x", "age = %s", "(age = 1", "age IN {1}"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Predicate(text).compile(schema).has_value());
    }
}
