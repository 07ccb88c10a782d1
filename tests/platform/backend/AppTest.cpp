/*
 * Checks that the process-wide default backend app starts absent and is set by the first configure
 * call, and that a later configure fails while the first options stay in place.
 */
#include "backend/App.h"
#include "backend/Errors.h"

#include <gtest/gtest.h>

TEST(App, TheDefaultAppIsConfiguredOnceAndKept)
{
    // Holds only if nothing in this test program configured the default app earlier.
    ASSERT_FALSE(backend::App::defaultAppExists());
    EXPECT_EQ(backend::App::defaultApp(), nullptr);

    backend::Options first{QStringLiteral("p1"), QStringLiteral("k1"), QStringLiteral("a1"), QStringLiteral("s1"),
                           QUrl(QStringLiteral("https://backend.example"))};
    ASSERT_TRUE(backend::App::configure(first).has_value());
    EXPECT_TRUE(backend::App::defaultAppExists());

    auto second = first;
    second.projectId = QStringLiteral("p2");
    const auto again = backend::App::configure(second);
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().domain(), backend::kAppErrorDomain);
    EXPECT_EQ(backend::App::defaultApp()->options().projectId, QStringLiteral("p1"));
}
