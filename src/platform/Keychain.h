#pragma once

#include "platform/Error.h"

#include <QString>

#include <memory>

namespace platform {

// Generic passwords by service and account. The Secret Service (over libsecret) keeps them when
// one answers on the session bus; otherwise a file in the sandbox, readable by the user alone
// (mode 0600), does.
class Keychain {
public:
    enum class Backend { SecretService, PrivateFile };

    // The application's keychain: the Secret Service when available, else the private file.
    static Keychain &standard();

    explicit Keychain(Backend backend);
    ~Keychain();

    Backend backend() const;

    // The stored password, or a null QString when there is none (error stays null) or the
    // backend failed (error says why).
    QString password(const QString &service, const QString &account, Error *error = nullptr) const;
    bool setPassword(const QString &service, const QString &account, const QString &password,
                     Error *error = nullptr);
    // Deleting an item that does not exist succeeds.
    bool deletePassword(const QString &service, const QString &account, Error *error = nullptr);

    static bool secretServiceAvailable();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
