#pragma once

#include <QString>

namespace settings {

// Keeps the application's own passcode in the keychain (user "kPasscode", service "Lorvent").
// Only a hash of the passcode is ever stored or held in memory; an empty stored value means that
// there is no passcode.
class PasscodeManager {
public:
    static const QString KeychainUser;
    static const QString KeychainService;

    static PasscodeManager &sharedPasscodeManager();

    // Whether a passcode is held in memory: the value last read by hasPasscode() or last set.
    bool holdsPasscode() const { return !m_passcodeHash.isEmpty(); }

    // Stores a new passcode (its hash), or, for a null or empty passcode, clears the stored one.
    // Clearing writes to the keychain only when it holds a passcode. Keychain errors leave the
    // held value in memory for the rest of the run.
    void setPasscode(const QString &passcode);

    // Reads the keychain item into memory and answers whether a passcode is stored; a failed read
    // counts as none.
    bool hasPasscode();

    // Whether typed is the held passcode.
    bool verifyPasscode(const QString &typed) const;

private:
    PasscodeManager() = default;

    QString m_passcodeHash;
};

} // namespace settings
