/*
 * Checks that KeychainService stores, overwrites and reads back a token under this test program's
 * own keyring entry, and that a second instance sees the same value. The entry is cleared before
 * and after, and the test skips outside the private test session.
 */
#include "KeychainSession.h"

#include <gtest/gtest.h>

namespace {

TEST(KeychainService, StoresReplacesAndReadsTheTokenInTheKeyring)
{
    if (const QString problem = keychainSessionProblem(); !problem.isEmpty())
        GTEST_SKIP() << problem.toStdString();
    ASSERT_TRUE(clearStoredToken());
    core::KeychainService keychain(testKeychainService());
    EXPECT_FALSE(keychain.storedToken().has_value()) << "a fresh install has no token";

    // The second token mixes quotes, non-ASCII characters, a newline and URL-special characters to
    // check that they round-trip unchanged.
    const QString tokens[] = {QStringLiteral("fcm:APA91b_first"), QStringLiteral("second \"token\" \u00e9\U0001F5FA\n/\\?&=")};
    for (const QString& token : tokens) {
        SCOPED_TRACE(token.toStdString());
        keychain.saveToken(token);
        EXPECT_EQ(keychain.storedToken(), token);
        EXPECT_EQ(core::KeychainService(testKeychainService()).storedToken(), token) << "another instance reads the same entry";
    }
    ASSERT_TRUE(clearStoredToken());
}

} // namespace
