#pragma once

#include "platform/Error.h"

#include <QCoreApplication>
#include <QString>

namespace platform {
class Keychain;
}

namespace lock {

// What one read of a passcode kept in the keychain found. Reading fails closed, and is the one
// place where "no passcode" is decided: an item that cannot be read (a locked keyring, no Secret
// Service yet, a damaged keychain file, any read error) is Unreadable unless the keychain knows
// that it never held one (see Keychain::mayHold); and while Kelvora's record says that a passcode
// is stored (Keychain::recordedAsHolding), a keychain that answers with nothing, or with no
// passcode, is Unreadable too (another keyring, one reset or replaced, another provider of the
// Secret Service, the other backend forced): only the user's own removal in Kelvora, which asks
// for the passcode, lets it go.
struct StoredPasscode {
    Q_DECLARE_TR_FUNCTIONS(StoredPasscode)

public:
    enum class State { None, Stored, Unreadable };

    State state = State::None;
    // Stored: the passcode's hash.
    QString hash;
    // Unreadable: why.
    platform::Error error;

    static StoredPasscode read(const platform::Keychain &keychain, const QString &service,
                               const QString &account);
    // The code of the error of a keychain that answers without the passcode the record says is
    // stored.
    static constexpr int NotHeldError = 40;

    // Whether the lock stands: a passcode is stored, or may be and cannot be checked.
    bool locks() const { return state != State::None; }
    bool isUnreadable() const { return state == State::Unreadable; }
    bool keyringLocked() const;

    // One line for the lock screen: why the passcode cannot be checked now.
    QString reason() const;

    // Does what can bring an unreadable passcode back (asks the keyring to unlock the item, also
    // where it answered without it, or waits for a Secret Service to come) and has waiter told
    // through KeychainAccess::changed() when to read again; a readable one stops the waiting.
    void seekAccess(QObject *waiter, const QString &service, const QString &account,
                    bool askToUnlock) const;

    // What a new passcode that the keychain keeps until the keyring can take it says: that it is
    // not stored yet, and why (whyPending: see Keychain::whyPending()).
    static platform::Error notStoredYet(const platform::Error &whyPending);

private:
    static platform::Error notHeld(const platform::Keychain &keychain);
};

} // namespace lock
