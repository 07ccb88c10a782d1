#include "core/KeychainService.h"

#include "keychain/Keychain.h"

namespace core {

KeychainService::KeychainService(QString service) : m_service(std::move(service)) {}
KeychainService::~KeychainService() = default;

keychain::Keychain& KeychainService::keychain() const
{
    std::call_once(m_made, [this] { m_keychain = std::make_unique<keychain::Keychain>(m_service, /*synchronizable=*/false); });
    return *m_keychain;
}

void KeychainService::saveToken(const QString& token)
{
    // A failed write leaves the token unstored; the next token then counts as a first one.
    (void)keychain().setText(token, kTokenKey);
}

std::optional<QString> KeychainService::storedToken() const
{
    return keychain().text(kTokenKey);
}

} // namespace core
