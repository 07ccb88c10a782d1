#pragma once

#include "core/KeychainLayer.h"

#include <memory>
#include <mutex>

namespace keychain {
class Keychain;
}

namespace core {

// The push token in the user's keyring: service "app.yestermap.keychain", key
// "firebase.custom.token", never synchronised to other devices. Without a usable keyring
// nothing is stored and nothing is read; the token is never kept anywhere in the clear. Tests
// that run beside the program's other tests name an entry of their own.
class KeychainService final : public KeychainLayer {
public:
    static inline const QString kService = QStringLiteral("app.yestermap.keychain");
    static inline const QString kTokenKey = QStringLiteral("firebase.custom.token");

    explicit KeychainService(QString service = kService);
    ~KeychainService() override;

    void saveToken(const QString& token) override;
    std::optional<QString> storedToken() const override;

private:
    keychain::Keychain& keychain() const;

    const QString m_service;
    mutable std::once_flag m_made;
    mutable std::unique_ptr<keychain::Keychain> m_keychain;
};

} // namespace core
