#pragma once

#include "platform/Error.h"

#include <QString>

namespace platform {

// Generic passwords in the Secret Service of the session bus, through libsecret: one item per
// service and account (schema "org.kelvora.Password" with the attributes "service" and
// "account"), kept in the default collection.
//
// No call but unlock() ever asks the desktop to unlock anything or waits for the user: an item
// kept locked, or a write that needs a locked keyring (or a keyring yet to be made), is reported
// as KeychainLockedError at once, and a Secret Service that is not on the bus (or does not
// answer) as KeychainUnavailableError, so that "could not be read" is never taken for "not
// stored" and the main thread never waits on the keyring's prompt. unlock() is the one call that
// may put up that prompt; it waits for the answer, however long the user takes, and so is never
// called on the main thread.
class SecretServiceStore {
public:
    static QString password(const QString &service, const QString &account, Error *error);
    static bool setPassword(const QString &service, const QString &account, const QString &password,
                            Error *error);
    static bool deletePassword(const QString &service, const QString &account, Error *error);

    // Asks the Secret Service to unlock the item and the keyring new items go to (the keyring's
    // prompt); true once they are readable and writable, false when the prompt was cancelled or
    // failed.
    static bool unlock(const QString &service, const QString &account, Error *error);
    // Forgets the connection to the Secret Service, so that the next call talks to whichever
    // service owns the name then (one that started after an earlier one ended).
    static void reset();
};

} // namespace platform
