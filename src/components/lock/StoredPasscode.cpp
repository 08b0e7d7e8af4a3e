#include "components/lock/StoredPasscode.h"

#include "components/lock/PasscodeHash.h"
#include "platform/Keychain.h"
#include "platform/KeychainAccess.h"

namespace lock {

StoredPasscode StoredPasscode::read(const platform::Keychain &keychain, const QString &service,
                                    const QString &account) {
    StoredPasscode found;
    platform::Error error;
    const QString stored = keychain.password(service, account, &error);
    if (error) {
        if (keychain.mayHold(service, account)) {
            found.state = State::Unreadable;
            found.error = error;
        }
        return found;
    }
    if (PasscodeHash::looksLikeHash(stored)) {
        found.state = State::Stored;
        found.hash = stored;
    } else if (keychain.recordedAsHolding(service, account)) {
        found.state = State::Unreadable;
        found.error = notHeld(keychain);
    }
    return found;
}

platform::Error StoredPasscode::notHeld(const platform::Keychain &keychain) {
    const bool file = keychain.backend() == platform::Keychain::Backend::PrivateFile;
    return platform::Error(platform::KeychainErrorDomain, NotHeldError,
                           file ? tr("Kelvora's keychain file does not hold its passcode, so the "
                                     "passcode cannot be checked.")
                                : tr("The keyring that answers does not hold Kelvora's passcode, "
                                     "so the passcode cannot be checked."));
}

bool StoredPasscode::keyringLocked() const {
    return state == State::Unreadable && error.domain() == platform::KeychainErrorDomain &&
           error.code() == platform::KeychainLockedError;
}

QString StoredPasscode::reason() const {
    if (state != State::Unreadable)
        return {};
    if (keyringLocked())
        return tr("Your keyring is locked, so the passcode cannot be checked. Unlock the keyring "
                  "to go on.");
    const bool keychainError = error.domain() == platform::KeychainErrorDomain;
    if (keychainError && error.code() == platform::KeychainUnavailableError)
        return tr("The keyring is not running yet, so the passcode cannot be checked. Kelvora "
                  "waits for it.");
    if (keychainError && error.code() == NotHeldError)
        return error.description();
    if (keychainError && error.code() == platform::KeychainDamagedError)
        return tr("Kelvora's keychain file is damaged, so the passcode cannot be checked. Kelvora "
                  "reads it again once it is mended.");
    return tr("The keyring could not be read, so the passcode cannot be checked. Kelvora tries "
              "again.");
}

platform::Error StoredPasscode::notStoredYet(const platform::Error &whyPending) {
    const bool unavailable = whyPending.domain() == platform::KeychainErrorDomain &&
                             whyPending.code() == platform::KeychainUnavailableError;
    return platform::Error(
        platform::KeychainErrorDomain,
        unavailable ? platform::KeychainUnavailableError : platform::KeychainLockedError,
        unavailable ? tr("The keyring is not running yet, so the passcode is not stored yet. "
                         "Kelvora stores it as soon as the keyring answers.")
                    : tr("Your keyring is locked, so the passcode is not stored yet. Kelvora "
                         "stores it as soon as the keyring is unlocked."));
}

void StoredPasscode::seekAccess(QObject *waiter, const QString &service, const QString &account,
                                bool askToUnlock) const {
    platform::KeychainAccess &access = platform::KeychainAccess::shared();
    if (state != State::Unreadable) {
        access.stopWaiting(waiter);
        return;
    }
    access.startWaiting(waiter);
    // A keyring that answers without the passcode may be one that hides what it holds until it
    // is unlocked (as after a login that did not unlock it): it is asked too.
    const bool notHeld =
        error.domain() == platform::KeychainErrorDomain && error.code() == NotHeldError;
    if (askToUnlock && (keyringLocked() || notHeld))
        access.requestUnlock(service, account);
}

} // namespace lock
