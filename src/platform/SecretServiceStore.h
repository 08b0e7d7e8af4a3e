#pragma once

#include "platform/Error.h"

#include <QString>

namespace platform {

// Generic passwords in the Secret Service of the session bus, through libsecret: one item per
// service and account (schema "org.kelvora.Password" with the attributes "service" and
// "account"), kept in the default collection.
class SecretServiceStore {
public:
    static QString password(const QString &service, const QString &account, Error *error);
    static bool setPassword(const QString &service, const QString &account, const QString &password,
                            Error *error);
    static bool deletePassword(const QString &service, const QString &account, Error *error);
};

} // namespace platform
