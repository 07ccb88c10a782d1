#pragma once

#include "core/KeychainService.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>

// Tests that use the program's own keychain entry run only inside scripts/test-session.sh,
// whose private keyring they may empty; anywhere else they would touch the user's real keyring.
inline QString keychainSessionProblem()
{
    if (qEnvironmentVariable("YM_IN_TEST_SESSION") != QLatin1String("1"))
        return QStringLiteral("runs only inside scripts/test-session.sh (a private keyring)");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value())
        return QStringLiteral("no Secret Service on the session bus");
    if (QStandardPaths::findExecutable(QStringLiteral("secret-tool")).isEmpty())
        return QStringLiteral("secret-tool (libsecret-tools) is missing");
    return {};
}

// The keychain entry of this test program: the app's end-to-end programs, run in parallel in the
// same private keyring, store their own tokens under the program's entry.
inline QString testKeychainService()
{
    return core::KeychainService::kService + QStringLiteral(".test-") + QString::number(QCoreApplication::applicationPid());
}

// Removes the stored push token of this test program's entry from the private keyring (the
// program itself never deletes it). True when no token is stored afterwards.
inline bool clearStoredToken()
{
    const QStringList attributes{QStringLiteral("server"), testKeychainService(), QStringLiteral("user"),
                                 core::KeychainService::kTokenKey};
    QProcess::execute(QStringLiteral("secret-tool"), QStringList{QStringLiteral("clear")} + attributes); // 1 when nothing matched
    return QProcess::execute(QStringLiteral("secret-tool"), QStringList{QStringLiteral("lookup")} + attributes) == 1;
}
