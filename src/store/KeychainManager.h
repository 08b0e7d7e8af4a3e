#pragma once

#include "platform/Error.h"

#include <QString>

namespace platform {
class Keychain;
}

// The process-wide mirror of a few settings in the keychain: one generic password per key, whose
// service is the process name and whose account is the key. It outlives the user defaults, so
// the settings it holds come back after the defaults are lost.
class KeychainManager {
public:
    static KeychainManager &sharedKeychainManager();

    // Uses the given keychain; the shared instance uses platform::Keychain::standard().
    explicit KeychainManager(platform::Keychain *keychain = nullptr);

    const QString &processName() const { return m_processName; }

    // The stored string, or a null string when there is none or the keychain cannot be read
    // (error, when given, tells the two apart).
    QString valueForKey(const QString &key, platform::Error *error = nullptr) const;
    // Stores value under key; a null value is ignored, an unchanged one is not written again.
    // Failures are logged, not reported.
    void setValue(const QString &value, const QString &key);

private:
    platform::Keychain &keychain() const;

    platform::Keychain *m_keychain;
    QString m_processName;
};
