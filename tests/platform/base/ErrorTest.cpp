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
    base::Result<int> bad = base::failure(base::Error(QStringLiteral("d"), 1, QStringLiteral("x")));
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(*ok, 5);
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().code(), 1);
}
