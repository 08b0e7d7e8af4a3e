#include "settings/lock/PasscodeManager.h"

#include "components/lock/PasscodeHash.h"
#include "platform/Keychain.h"

namespace settings {

const QString PasscodeManager::KeychainUser = QStringLiteral("kPasscode");
const QString PasscodeManager::KeychainService = QStringLiteral("Lorvent");

PasscodeManager &PasscodeManager::sharedPasscodeManager() {
    static PasscodeManager instance;
    return instance;
}

void PasscodeManager::setPasscode(const QString &passcode) {
    platform::Keychain &keychain = platform::Keychain::standard();
    if (passcode.isEmpty()) {
        m_passcodeHash.clear();
        // Cleared even when nothing was read this run, so that an old passcode never lingers.
        if (!keychain.password(KeychainService, KeychainUser).isEmpty())
            keychain.setPassword(KeychainService, KeychainUser, QString());
        return;
    }
    const QString hashed = lock::PasscodeHash::hash(passcode);
    if (hashed.isNull())
        return;
    m_passcodeHash = hashed;
    keychain.setPassword(KeychainService, KeychainUser, hashed);
}

bool PasscodeManager::hasPasscode() {
    const QString stored = platform::Keychain::standard().password(KeychainService, KeychainUser);
    m_passcodeHash = lock::PasscodeHash::looksLikeHash(stored) ? stored : QString();
    return holdsPasscode();
}

bool PasscodeManager::verifyPasscode(const QString &typed) const {
    return holdsPasscode() && lock::PasscodeHash::verify(m_passcodeHash, typed);
}

} // namespace settings
