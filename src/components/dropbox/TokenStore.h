#pragma once

#include "components/dropbox/Credentials.h"
#include "platform/Error.h"

namespace platform {
class Keychain;
}

namespace dropbox {

// Keeps the tokens of the linked account in the keychain (never in the user defaults), as
// generic passwords of the service named after the process.
class TokenStore {
public:
    static const QString AccessTokenAccount;
    static const QString RefreshTokenAccount;
    static const QString ExpiryAccount;
    static const QString AccountIdAccount;

    explicit TokenStore(platform::Keychain &keychain);

    static QString service();

    // The stored tokens; empty when there are none or the keychain could not be read.
    Credentials load(platform::Error *error = nullptr) const;
    // False only when the keychain knows that no tokens are stored: worth asking while they
    // cannot be read.
    bool mayHoldTokens() const;
    bool save(const Credentials &credentials, platform::Error *error = nullptr);
    bool clear(platform::Error *error = nullptr);

private:
    platform::Keychain &m_keychain;
};

} // namespace dropbox
