#pragma once

#include "base/Result.h"

#include <QString>

#include <chrono>
#include <optional>

namespace keychain {

// Text secrets kept by key under one service name in the user's keyring (the Secret Service
// on Linux). Nothing is ever kept in the clear: without a reachable, unlocked keyring every
// write fails and every read gives nothing.
//
// Calls block the calling thread until the keyring answers (or `timeout` passes) while running
// a local event loop, so call them from a thread that runs a Qt event loop (the main thread).
class Keychain {
public:
    explicit Keychain(QString service, bool synchronizable = false,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10));

    const QString& service() const { return m_service; }
    // Whether entries may be copied to the user's other devices. No desktop keyring here
    // offers that, so entries always stay on this machine; the flag records the request.
    bool synchronizable() const { return m_synchronizable; }

    // The text stored under `key`; nothing when there is no entry, the entry is not UTF-8
    // text, or the keyring cannot be reached.
    std::optional<QString> text(const QString& key) const;

    // Stores `text` under `key`, replacing any earlier value.
    base::Result<void> setText(const QString& text, const QString& key);

    static QString errorDomain();

    enum ErrorCode { KeyringUnavailable = 1, AccessDenied = 2, TimedOut = 3, OtherFailure = 4 };
    // An error of this domain with its readable, translated description.
    static base::Error makeError(ErrorCode code);

private:
    QString m_service;
    bool m_synchronizable;
    std::chrono::milliseconds m_timeout;
};

} // namespace keychain
