#pragma once

#include "components/lock/PasscodeAttempts.h"
#include "components/lock/StoredPasscode.h"
#include "platform/Error.h"

#include <QString>

#include <functional>
#include <optional>

namespace platform {
class Keychain;
}

namespace settings {

// Keeps the application's passcode in the keychain (user "kPasscode", service "Lorvent"): the one
// passcode of every lock, the application's own screen and the lock component alike (the
// component is configured with this item). Only a hash of the passcode is ever stored or held in
// memory; an empty stored value means that there is no passcode. Beside it (user
// "kPasscodeAttempts") the wrong attempts are counted (lock::WrongPasscodeCount), so that quitting
// does not undo the growing wait after repeated failures, on whichever lock they were typed.
//
// Reading fails closed: a passcode that may be stored but cannot be read (a locked keyring, no
// Secret Service yet, a read error) stands as a passcode, which cannot be checked until it can be
// read again (lastRead() says why). A passcode the lock component kept in its own item, before it
// shared this one, is moved here when it is first read.
class PasscodeManager {
public:
    static const QString KeychainUser;
    static const QString KeychainService;
    static const QString AttemptsKeychainUser;
    // Where the lock component kept its passcode before it shared the application's.
    static const QString EarlierComponentService;
    static const QString EarlierComponentAccount;

    enum class Check { Matches, DoesNotMatch, NoPasscode, CannotCheck };

    static PasscodeManager &sharedPasscodeManager();

    // Whether a passcode is held in memory: the value last read by hasPasscode() or last set.
    bool holdsPasscode() const { return !m_passcodeHash.isEmpty(); }

    // Stores a new passcode (its hash) and reads it back. False, with error, when the hash could
    // not be made, stored or read back as written; then no passcode is held and none is left
    // stored. A null or empty passcode clears the stored one (writing only when one is stored)
    // and the count of wrong attempts.
    //
    // A keyring that cannot take the passcode now (locked, not running yet) keeps it until it
    // can (see platform::Keychain::setPassword()): then false too, with the keychain's error, and
    // isStoringPasscode() answers true until the keychain has written it; storingEnded() then
    // reads it back. Until it is read back it is not claimed as set, though a lock that comes
    // meanwhile asks for it.
    bool setPasscode(const QString &passcode, platform::Error *error = nullptr);
    bool isStoringPasscode() const;
    // Once a passcode kept for the keyring is no longer waiting: whether it was stored and read
    // back as written (error says why not). Nullopt while it still waits.
    std::optional<bool> storingEnded(platform::Error *error = nullptr);

    // Reads the keychain item into memory and answers whether the lock stands: a passcode is
    // stored, or may be and cannot be read.
    bool hasPasscode();
    // What the last read found (hasPasscode(), checkPasscode()).
    const lock::StoredPasscode &lastRead() const { return m_lastRead; }

    // Whether typed is the held passcode; counts nothing.
    bool verifyPasscode(const QString &typed) const;
    // Checks typed against the stored passcode (read again) and keeps the count of wrong ones in
    // a row: a match clears it, a mismatch adds one. CannotCheck when the passcode cannot be read
    // now (nothing is counted; lastRead() says why).
    Check checkPasscode(const QString &typed);
    // How long the next attempt has to wait, in milliseconds (0: it may come now).
    qint64 retryWaitMs() const;
    int failedAttempts() const;

    // Milliseconds since the epoch, the clock of every lock's count; tests move time on with
    // their own clock (empty: the system's).
    void setClockForTesting(std::function<qint64()> clock) {
        lock::WrongPasscodeCount::setClockForTesting(std::move(clock));
    }
    // The keychain the passcode is kept in (null: the standard one).
    void setKeychainForTesting(platform::Keychain *keychain) { m_keychain = keychain; }

private:
    PasscodeManager() = default;

    lock::StoredPasscode readStored();
    // Reads the passcode just stored back: held and told as set only when it is what was written.
    bool readBack(const QString &hashed, platform::Error *error);

    platform::Keychain &keychain() const;
    lock::WrongPasscodeCount wrongPasscodes() const;

    QString m_passcodeHash;
    // The hash of a passcode the keychain keeps until the keyring can take it.
    QString m_storingHash;
    lock::StoredPasscode m_lastRead;
    platform::Keychain *m_keychain = nullptr;
};

} // namespace settings
