#include "settings/lock/PasscodeManager.h"

#include "components/lock/PasscodeHash.h"
#include "platform/Keychain.h"

#include <QCoreApplication>
#include <QDateTime>

namespace settings {

namespace {

platform::Keychain &keychain() {
    return platform::Keychain::standard();
}

platform::Error notKept() {
    return platform::Error(
        platform::KeychainErrorDomain, 1,
        QCoreApplication::translate("PasscodeManager", "The keychain did not keep the passcode."));
}

} // namespace

const QString PasscodeManager::KeychainUser = QStringLiteral("kPasscode");
const QString PasscodeManager::KeychainService = QStringLiteral("Lorvent");
const QString PasscodeManager::AttemptsKeychainUser = QStringLiteral("kPasscodeAttempts");

PasscodeManager &PasscodeManager::sharedPasscodeManager() {
    static PasscodeManager instance;
    return instance;
}

bool PasscodeManager::setPasscode(const QString &passcode, platform::Error *error) {
    m_passcodeHash.clear();
    if (passcode.isEmpty()) {
        // Cleared even when nothing was read this run, so that an old passcode never lingers.
        bool cleared = true;
        if (!keychain().password(KeychainService, KeychainUser).isEmpty())
            cleared = keychain().setPassword(KeychainService, KeychainUser, QString(), error);
        storeAttempts({});
        return cleared;
    }
    const QString hashed = lock::PasscodeHash::hash(passcode, error);
    if (hashed.isNull())
        return false;
    platform::Error keychainError;
    if (!keychain().setPassword(KeychainService, KeychainUser, hashed, &keychainError)) {
        platform::Error::assign(error, keychainError);
        return false;
    }
    if (keychain().password(KeychainService, KeychainUser, &keychainError) != hashed) {
        // Whatever came back must not stand for a passcode nobody chose.
        keychain().setPassword(KeychainService, KeychainUser, QString());
        platform::Error::assign(error, keychainError ? keychainError : notKept());
        return false;
    }
    m_passcodeHash = hashed;
    storeAttempts({});
    return true;
}

bool PasscodeManager::hasPasscode() {
    const QString stored = keychain().password(KeychainService, KeychainUser);
    m_passcodeHash = lock::PasscodeHash::looksLikeHash(stored) ? stored : QString();
    return holdsPasscode();
}

bool PasscodeManager::verifyPasscode(const QString &typed) const {
    return holdsPasscode() && lock::PasscodeHash::verify(m_passcodeHash, typed);
}

PasscodeManager::Check PasscodeManager::checkPasscode(const QString &typed) {
    if (!hasPasscode())
        return Check::NoPasscode;
    if (verifyPasscode(typed)) {
        if (failedAttempts() > 0)
            storeAttempts({});
        return Check::Matches;
    }
    PasscodeAttempts counted = attempts();
    counted.failures += 1;
    counted.lastFailureMs = now();
    storeAttempts(counted);
    return Check::DoesNotMatch;
}

qint64 PasscodeManager::retryWaitMs() const {
    return attempts().remainingWaitMs(now());
}

int PasscodeManager::failedAttempts() const {
    return attempts().failures;
}

qint64 PasscodeManager::now() const {
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

PasscodeAttempts PasscodeManager::attempts() const {
    return PasscodeAttempts::decoded(keychain().password(KeychainService, AttemptsKeychainUser));
}

void PasscodeManager::storeAttempts(const PasscodeAttempts &attempts) {
    if (attempts.failures == 0) {
        if (!keychain().password(KeychainService, AttemptsKeychainUser).isNull())
            keychain().deletePassword(KeychainService, AttemptsKeychainUser);
        return;
    }
    keychain().setPassword(KeychainService, AttemptsKeychainUser, attempts.encoded());
}

} // namespace settings
