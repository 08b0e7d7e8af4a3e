#pragma once

#include "platform/Error.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

inline const QString KeychainErrorDomain = QStringLiteral("KelvoraKeychainErrorDomain");
// Posted (no sender; user info "path": where the file was kept) at the turn of the event loop
// after a damaged keychain file was set aside.
inline const QString KeychainFileSetAsideNotification =
    QStringLiteral("KeychainFileSetAsideNotification");

// Generic passwords by service and account. The Secret Service (over libsecret) keeps them when
// one answers on the session bus; otherwise a file in the sandbox, readable by the user alone
// (mode 0600, in a folder of mode 0700), does. Nothing here ever logs a password.
//
// A keychain file that cannot be read as one (cut off, overwritten) is kept beside itself under
// a dated name and counts as empty from then on, so that new items can be stored; what it held
// is lost to the program, which takeDamagedFilesSetAside() lets the application tell the user.
class Keychain {
public:
    enum class Backend { SecretService, PrivateFile };

    // The application's keychain: the Secret Service when available, else the private file.
    // KELVORA_KEYCHAIN=secret-service|file forces the choice; while $KELVORA_HOME is set (a test
    // sandbox) the private file of that sandbox is used unless the Secret Service is forced.
    static Keychain &standard();
    static Backend standardBackend();

    // The private file follows the sandbox (privateFilePath()) unless a path is given.
    explicit Keychain(Backend backend, const QString &privateFilePath = {});
    ~Keychain();

    Keychain(const Keychain &) = delete;
    Keychain &operator=(const Keychain &) = delete;

    Backend backend() const;
    QString filePath() const;
    static QString privateFilePath();

    // The stored password, or a null QString when there is none (error stays null) or the
    // backend failed (error says why).
    QString password(const QString &service, const QString &account, Error *error = nullptr) const;
    bool setPassword(const QString &service, const QString &account, const QString &password,
                     Error *error = nullptr);
    // Deleting an item that does not exist succeeds.
    bool deletePassword(const QString &service, const QString &account, Error *error = nullptr);

    // Whether a Secret Service answers on the session bus (started on demand); asked once.
    static bool secretServiceAvailable();

    // Where the damaged keychain files set aside by this process were kept, each handed out
    // once.
    static QStringList takeDamagedFilesSetAside();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
