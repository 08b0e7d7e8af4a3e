#include "components/dropbox/TokenStore.h"

#include "platform/Keychain.h"
#include "platform/Sandbox.h"

namespace dropbox {

const QString TokenStore::AccessTokenAccount = QStringLiteral("DropboxAccessToken");
const QString TokenStore::RefreshTokenAccount = QStringLiteral("DropboxRefreshToken");
const QString TokenStore::ExpiryAccount = QStringLiteral("DropboxAccessTokenExpiry");
const QString TokenStore::AccountIdAccount = QStringLiteral("DropboxAccountID");

TokenStore::TokenStore(platform::Keychain &keychain)
    : m_keychain(keychain) {}

QString TokenStore::service() {
    return platform::Sandbox::executableName();
}

Credentials TokenStore::load(platform::Error *error) const {
    Credentials credentials;
    platform::Error readError;
    credentials.accessToken = m_keychain.password(service(), AccessTokenAccount, &readError);
    if (!readError) {
        credentials.refreshToken = m_keychain.password(service(), RefreshTokenAccount, &readError);
    }
    if (!readError) {
        const QString expiry = m_keychain.password(service(), ExpiryAccount, &readError);
        credentials.expiresAt = QDateTime::fromString(expiry, Qt::ISODate);
    }
    if (!readError) {
        credentials.accountId = m_keychain.password(service(), AccountIdAccount, &readError);
    }
    if (readError) {
        platform::Error::assign(error, readError);
        return {};
    }
    return credentials;
}

bool TokenStore::mayHoldTokens() const {
    return m_keychain.mayHold(service(), AccessTokenAccount) ||
           m_keychain.mayHold(service(), RefreshTokenAccount);
}

bool TokenStore::save(const Credentials &credentials, platform::Error *error) {
    const QString expiry = credentials.expiresAt.isValid()
                               ? credentials.expiresAt.toUTC().toString(Qt::ISODate)
                               : QString();
    const std::pair<const QString &, const QString &> items[] = {
        {AccessTokenAccount, credentials.accessToken},
        {RefreshTokenAccount, credentials.refreshToken},
        {ExpiryAccount, expiry},
        {AccountIdAccount, credentials.accountId},
    };
    for (const auto &[account, value] : items) {
        const bool stored = value.isEmpty()
                                ? m_keychain.deletePassword(service(), account, error)
                                : m_keychain.setPassword(service(), account, value, error);
        if (!stored) {
            return false;
        }
    }
    return true;
}

bool TokenStore::clear(platform::Error *error) {
    bool cleared = true;
    for (const QString &account :
         {AccessTokenAccount, RefreshTokenAccount, ExpiryAccount, AccountIdAccount}) {
        platform::Error deleteError;
        if (!m_keychain.deletePassword(service(), account, &deleteError)) {
            cleared = false;
            platform::Error::assign(error, deleteError);
        }
    }
    return cleared;
}

} // namespace dropbox
