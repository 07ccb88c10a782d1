/*
 * Checks that base::Error keeps the domain, code and description it is built with, that
 * base::Result holds either a value or an error, and that withoutSecrets replaces listed secrets
 * in the description while keeping the domain and code.
 */
#include "base/Result.h"

#include <gtest/gtest.h>

TEST(Error, CarriesDomainCodeAndDescription)
{
    const base::Error e(QStringLiteral("net"), 3, QStringLiteral("Offline"));
    EXPECT_EQ(e.domain(), "net");
    EXPECT_EQ(e.code(), 3);
    EXPECT_EQ(e.localizedDescription(), "Offline");
    EXPECT_TRUE(e.is(QStringLiteral("net"), 3));
    EXPECT_FALSE(e.is(QStringLiteral("net"), 4));
}

TEST(Result, HoldsValueOrError)
{
    base::Result<int> ok = 5;
    // Wrapping the error with failure gives a Result that has no value, so error() is read instead
    // of dereferencing.
    base::Result<int> bad = base::failure(base::Error(QStringLiteral("d"), 1, QStringLiteral("x")));
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(*ok, 5);
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().code(), 1);
}

TEST(Error, SecretsInADescriptionAreReplacedLongestFirst)
{
    struct Row {
        const char* name;
        QString text;
        QStringList secrets;
        QString expected;
    };
    const Row rows[] = {
        {"none", QStringLiteral("Denied"), {QStringLiteral("tok-123")}, QStringLiteral("Denied")},
        {"every occurrence", QStringLiteral("tok-123 or tok-123"), {QStringLiteral("tok-123")}, QStringLiteral("[x] or [x]")},
        {"one inside another", QStringLiteral("tok-123-456 then tok-123"), {QStringLiteral("tok-123"), QStringLiteral("tok-123-456")},
         QStringLiteral("[x] then [x]")},
        {"an empty secret", QStringLiteral("Denied"), {QString()}, QStringLiteral("Denied")},
    };
    // The third row lists the shorter secret first. Expecting "[x] then [x]" rather than "[x]-456
    // then [x]" shows that the longer secret is replaced before the shorter one inside it. The
    // empty-secret row expects the text to come back unchanged.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const base::Error error = base::withoutSecrets(base::Error(QStringLiteral("d"), 7, row.text), row.secrets, QStringLiteral("[x]"));
        EXPECT_EQ(error.localizedDescription(), row.expected);
        EXPECT_TRUE(error.is(QStringLiteral("d"), 7));
    }
}
