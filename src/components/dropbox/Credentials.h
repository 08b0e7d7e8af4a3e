#pragma once

#include <QDateTime>
#include <QString>

namespace dropbox {

// The tokens of a linked account. Never logged.
struct Credentials {
    QString accessToken;
    QString refreshToken;
    QDateTime expiresAt; // invalid when the server gave no lifetime
    QString accountId;

    bool isEmpty() const { return accessToken.isEmpty() && refreshToken.isEmpty(); }

    // Whether the access token is missing or ends within margin seconds of now.
    bool needsRefresh(const QDateTime &now, int marginSeconds = 60) const {
        if (accessToken.isEmpty()) {
            return true;
        }
        return expiresAt.isValid() && now.secsTo(expiresAt) <= marginSeconds;
    }
};

} // namespace dropbox
