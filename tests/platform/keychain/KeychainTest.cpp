/*
 * Tests keychain::Keychain against a Secret Service on the D-Bus session bus: the first read is
 * empty, the last write wins, any text round-trips, and services stay apart. The fixture skips
 * when no Secret Service is registered. The no-keyring test runs the same test binary again as a
 * child process, with YM_KEYCHAIN_CHILD=1 and a gtest filter that selects only the child half. The
 * child gets a private home, with or without a dead bus or a locked keyring daemon, and the parent
 * then scans every file the child could have written for the secret.
 */
#include "keychain/Keychain.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

bool secretServiceRunning()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The bus is checked for a connection first, so the interface is only asked on a live bus.
    return bus.isConnected() && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
}

QString freshService()
{
    // A new UUID per store keeps entries from earlier runs and other tests out, so each test
    // starts with nothing stored.
    return QStringLiteral("app.yestermap.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

class KeychainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!secretServiceRunning())
            GTEST_SKIP() << "No Secret Service on the session bus: run inside scripts/test-session.sh";
    }
};

TEST_F(KeychainTest, ReadsNothingBeforeTheFirstWriteAndTheLatestTextAfter)
{
    keychain::Keychain store(freshService());
    EXPECT_FALSE(store.synchronizable());
    EXPECT_EQ(store.text(QStringLiteral("token")), std::nullopt);

    ASSERT_TRUE(store.setText(QStringLiteral("first"), QStringLiteral("token")).has_value());
    EXPECT_EQ(store.text(QStringLiteral("token")), QStringLiteral("first"));

    ASSERT_TRUE(store.setText(QStringLiteral("second"), QStringLiteral("token")).has_value());
    EXPECT_EQ(store.text(QStringLiteral("token")), QStringLiteral("second"));
    EXPECT_EQ(store.text(QStringLiteral("other")), std::nullopt);
}

TEST_F(KeychainTest, KeepsTextsWithAnyCharactersUnchanged)
{
    // Every text is written under the same key "token", so each write must replace the previous
    // one. The list covers an empty string, quotes and control characters, a character outside the
    // Basic Multilingual Plane and 4096 characters.
    const QString texts[] = {
        QString(),
        QStringLiteral("fcm:APA91b-xyz_0123456789"),
        QStringLiteral("quote \" backslash \\ newline \n tab \t"),
        QStringLiteral("\u0444\u043e\u0442\u043e \U0001F5FA \u5730\u56f3"),
        QString(4096, QLatin1Char('k')),
    };
    keychain::Keychain store(freshService());
    for (const QString& text : texts) {
        // Only the first 40 characters go into the trace, so the long text does not flood failure
        // output.
        SCOPED_TRACE(text.left(40).toStdString());
        ASSERT_TRUE(store.setText(text, QStringLiteral("token")).has_value());
        EXPECT_EQ(store.text(QStringLiteral("token")), text);
    }
}

TEST_F(KeychainTest, KeepsServicesApart)
{
    keychain::Keychain first(freshService());
    keychain::Keychain second(freshService());
    ASSERT_TRUE(first.setText(QStringLiteral("one"), QStringLiteral("token")).has_value());
    EXPECT_EQ(second.text(QStringLiteral("token")), std::nullopt);
    // A second Keychain made from the same service name reads the value, so what is stored belongs
    // to the service, not to the object that wrote it.
    EXPECT_EQ(keychain::Keychain(first.service()).text(QStringLiteral("token")), QStringLiteral("one"));
}

// The child half of the no-keyring test below: runs with no reachable session bus.
TEST(KeychainWithoutKeyring, ChildWritesFailAndReadsGiveNothing)
{
    // Without the variable this is a normal test run, and the child half must not run against the
    // real session.
    if (qEnvironmentVariable("YM_KEYCHAIN_CHILD") != QLatin1String("1"))
        GTEST_SKIP() << "runs only as the child of KeychainWithoutKeyring.WritesFailAndNothingIsKeptInTheClear";
    keychain::Keychain store(freshService(), false, std::chrono::seconds(5));
    auto written = store.setText(QStringLiteral("secret-token-value"), QStringLiteral("token"));
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().domain(), keychain::Keychain::errorDomain());
    // The error text must not echo the secret it failed to store.
    EXPECT_FALSE(written.error().localizedDescription().contains(QStringLiteral("secret-token-value")));
    EXPECT_EQ(store.text(QStringLiteral("token")), std::nullopt);
}

// Runs the child half (through `wrapper`, when given) with its own home and checks that it passed and that
// no file under the child's home holds the secret.
void expectChildFailsClosed(const QString& wrapper, const QStringList& wrapperArguments, const QString& busAddress)
{
    // HOME, the XDG config, data and runtime directories all point inside this temporary
    // directory. Any file the child writes therefore lands where the scan below reads it, and the
    // directory is removed when the function returns.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("YM_KEYCHAIN_CHILD"), QStringLiteral("1"));
    // An empty address keeps the inherited one. The wrapper case uses this, since dbus-run-session
    // gives the child its own bus.
    if (!busAddress.isEmpty())
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    env.remove(QStringLiteral("DISPLAY"));
    QProcess child;
    child.setProcessEnvironment(env);
    // Merged channels put stderr into the output too, so a failure message shows everything the
    // child printed.
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList test{QCoreApplication::applicationFilePath(),
                           QStringLiteral("--gtest_filter=KeychainWithoutKeyring.ChildWritesFailAndReadsGiveNothing")};
    // With a wrapper, its arguments come first and the test binary and filter follow, so the
    // wrapper ends by running the binary.
    if (wrapper.isEmpty())
        child.start(test.first(), test.mid(1));
    else
        child.start(wrapper, wrapperArguments + test);
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A skipped child also exits with 0. The summary line is what shows that the child test
    // actually ran and passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();

    // Hidden files and subdirectories are included; files that cannot be opened are passed over.
    QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(file.readAll().contains("secret-token-value")) << file.fileName().toStdString();
        }
    }
}

TEST(KeychainWithoutKeyring, WritesFailAndNothingIsKeptInTheClear)
{
    // In the child process only the child half runs, so the parent half skips itself.
    if (qEnvironmentVariable("YM_KEYCHAIN_CHILD") == QLatin1String("1"))
        GTEST_SKIP() << "parent half only";
    {
        SCOPED_TRACE("no session bus");
        // A unix socket path that does not exist, so the child finds no bus at all.
        expectChildFailsClosed({}, {}, QStringLiteral("unix:path=/nonexistent/yestermap-no-bus"));
    }
    const QString session = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    // The skip comes after the no-bus case has already run and been checked.
    if (session.isEmpty() || keyring.isEmpty())
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon missing: the locked-keyring case did not run";
    SCOPED_TRACE("a keyring daemon whose login keyring was never unlocked");
    // The shell starts gnome-keyring-daemon with only its secrets component and no password, then
    // exec "$0" "$@" replaces itself with the test binary. $0 is the binary path and $@ the
    // filter, both appended after these arguments by expectChildFailsClosed.
    expectChildFailsClosed(session,
                           {QStringLiteral("--"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                            keyring + QStringLiteral(" --start --components=secrets >/dev/null 2>&1; exec \"$0\" \"$@\"")},
                           {});
}

} // namespace
