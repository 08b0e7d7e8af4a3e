#include "settings/lock/PasscodeManager.h"

#include "components/lock/PasscodeHash.h"
#include "platform/Keychain.h"

#include <QCoreApplication>

#include <utility>

namespace settings {

namespace {

platform::Error notKept() {
    return platform::Error(
        platform::KeychainErrorDomain, 1,
        QCoreApplication::translate("PasscodeManager", "The keychain did not keep the passcode."));
}

} // namespace

const QString PasscodeManager::KeychainUser = QStringLiteral("kPasscode");
const QString PasscodeManager::KeychainService = QStringLiteral("Lorvent");
const QString PasscodeManager::AttemptsKeychainUser = QStringLiteral("kPasscodeAttempts");
const QString PasscodeManager::EarlierComponentService = QStringLiteral("testService");
const QString PasscodeManager::EarlierComponentAccount = QStringLiteral("testAccount");

platform::Keychain &PasscodeManager::keychain() const {
    return m_keychain ? *m_keychain : platform::Keychain::standard();
}

PasscodeManager &PasscodeManager::sharedPasscodeManager() {
    static PasscodeManager instance;
    return instance;
}

bool PasscodeManager::setPasscode(const QString &passcode, platform::Error *error) {
    m_passcodeHash.clear();
    m_storingHash.clear();
    m_lastRead = {};
    if (passcode.isEmpty()) {
        // Cleared even when nothing was read this run, so that an old passcode never lingers; one
        // that cannot be read is written over all the same, and so is the record of one stored
        // that the keychain does not answer with: the user's own removal is the one that counts.
        bool cleared = true;
        platform::Error readError;
        if (!keychain().password(KeychainService, KeychainUser, &readError).isEmpty() ||
            readError || keychain().recordedAsHolding(KeychainService, KeychainUser))
            cleared = keychain().setPassword(KeychainService, KeychainUser, QString(), error);
        if (cleared)
            cleared =
                keychain().deletePassword(EarlierComponentService, EarlierComponentAccount, error);
        if (!cleared)
            hasPasscode();
        wrongPasscodes().clear();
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
    if (keychain().isPending(KeychainService, KeychainUser)) {
        m_storingHash = hashed;
        platform::Error::assign(error, lock::StoredPasscode::notStoredYet(keychain().whyPending()));
        return false;
    }
    return readBack(hashed, error);
}

bool PasscodeManager::isStoringPasscode() const {
    return !m_storingHash.isEmpty() && keychain().isPending(KeychainService, KeychainUser);
}

std::optional<bool> PasscodeManager::storingEnded(platform::Error *error) {
    if (m_storingHash.isEmpty())
        return false;
    if (keychain().isPending(KeychainService, KeychainUser))
        return std::nullopt;
    const QString hashed = std::exchange(m_storingHash, QString());
    return readBack(hashed, error);
}

bool PasscodeManager::readBack(const QString &hashed, platform::Error *error) {
    platform::Error keychainError;
    if (keychain().password(KeychainService, KeychainUser, &keychainError) != hashed) {
        // Whatever came back must not stand for a passcode nobody chose.
        keychain().setPassword(KeychainService, KeychainUser, QString());
        platform::Error::assign(error, keychainError ? keychainError : notKept());
        return false;
    }
    m_passcodeHash = hashed;
    m_lastRead.state = lock::StoredPasscode::State::Stored;
    m_lastRead.hash = hashed;
    wrongPasscodes().clear();
    return true;
}

lock::StoredPasscode PasscodeManager::readStored() {
    using lock::StoredPasscode;
    const StoredPasscode own = StoredPasscode::read(keychain(), KeychainService, KeychainUser);
    if (own.state != StoredPasscode::State::None)
        return own;
    const StoredPasscode earlier =
        StoredPasscode::read(keychain(), EarlierComponentService, EarlierComponentAccount);
    if (earlier.state != StoredPasscode::State::Stored)
        return earlier;
    // Moved once it is seen kept in the application's item; until then both stand.
    if (keychain().setPassword(KeychainService, KeychainUser, earlier.hash) &&
        keychain().password(KeychainService, KeychainUser) == earlier.hash)
        keychain().deletePassword(EarlierComponentService, EarlierComponentAccount);
    return earlier;
}

bool PasscodeManager::hasPasscode() {
    m_lastRead = readStored();
    m_passcodeHash = m_lastRead.hash;
    return m_lastRead.locks();
}

bool PasscodeManager::verifyPasscode(const QString &typed) const {
    return holdsPasscode() && lock::PasscodeHash::verify(m_passcodeHash, typed);
}

PasscodeManager::Check PasscodeManager::checkPasscode(const QString &typed) {
    if (!hasPasscode())
        return Check::NoPasscode;
    if (m_lastRead.isUnreadable())
        return Check::CannotCheck;
    if (verifyPasscode(typed)) {
        wrongPasscodes().clear();
        return Check::Matches;
    }
    wrongPasscodes().addFailure();
    return Check::DoesNotMatch;
}

qint64 PasscodeManager::retryWaitMs() const {
    return wrongPasscodes().retryWaitMs();
}

int PasscodeManager::failedAttempts() const {
    return wrongPasscodes().failures();
}

lock::WrongPasscodeCount PasscodeManager::wrongPasscodes() const {
    return lock::WrongPasscodeCount(keychain(), KeychainService, AttemptsKeychainUser);
}

} // namespace settings
