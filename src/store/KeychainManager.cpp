#include "store/KeychainManager.h"

#include "platform/Keychain.h"
#include "platform/Sandbox.h"
#include "shell/support/Logger.h"

KeychainManager &KeychainManager::sharedKeychainManager() {
    static KeychainManager shared;
    return shared;
}

KeychainManager::KeychainManager(platform::Keychain *keychain)
    : m_keychain(keychain)
    , m_processName(platform::Sandbox::executableName()) {}

platform::Keychain &KeychainManager::keychain() const {
    return m_keychain != nullptr ? *m_keychain : platform::Keychain::standard();
}

QString KeychainManager::valueForKey(const QString &key, platform::Error *error) const {
    platform::Error failure;
    const QString value = keychain().password(m_processName, key, &failure);
    platform::Error::assign(error, failure);
    if (failure) {
        KELVORA_LOG(
            Logger::LevelWarn,
            QStringLiteral("Keychain read failed for %1: %2").arg(key, failure.description()));
        return {};
    }
    return value;
}

void KeychainManager::setValue(const QString &value, const QString &key) {
    if (value.isNull()) {
        return;
    }
    platform::Error error;
    const QString stored = keychain().password(m_processName, key, &error);
    if (!error && !stored.isNull() && stored == value) {
        return;
    }
    if (!keychain().setPassword(m_processName, key, value, &error)) {
        KELVORA_LOG(
            Logger::LevelWarn,
            QStringLiteral("Keychain write failed for %1: %2").arg(key, error.description()));
    }
}
