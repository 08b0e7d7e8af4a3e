#pragma once

#include "platform/Error.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

inline const QString KeychainErrorDomain = QStringLiteral("KelvoraKeychainErrorDomain");
// Codes of KeychainErrorDomain that say why an item could not be read. Any other code is a
// failure of its own kind (a damaged keychain file, a refused write).
enum KeychainErrorCode {
    KeychainFailedError = 1,
    // The Secret Service keeps the item in a locked keyring.
    KeychainLockedError = 20,
    // No Secret Service is on the session bus, or the one there does not answer.
    KeychainUnavailableError = 21,
    // The keychain file cannot be read as one (cut off, written over): it is kept as it is.
    KeychainDamagedError = 22,
};
// Posted (no sender; user info "path": the file) at the turn of the event loop after a damaged
// keychain file was first met.
inline const QString KeychainFileDamagedNotification =
    QStringLiteral("KeychainFileDamagedNotification");

// Generic passwords by service and account. The Secret Service (over libsecret) keeps them on a
// desktop that has one; otherwise a file in the sandbox, readable by the user alone (mode 0600,
// in a folder of mode 0700), does. Nothing here ever logs a password.
//
// Which of the two holds the application's secrets is decided once and remembered beside the
// private file (see standardBackend()): a Secret Service that is late at login or has ended is
// waited for, never replaced by the file, whose emptiness would pass for "nothing stored". The
// same record says which items hold a value (names only, no value), so that a caller can tell
// an item that may be stored from one that never was while the keychain cannot be read, and one
// that is stored from whatever a keychain answers. Only the record's own backend writes it, and
// only a write or a removal made here changes what it says of an item: no read ever takes an
// item that the record says holds a value for one that holds none (an empty answer may come from
// another keyring, a keyring reset, another provider of the Secret Service).
//
// A keychain file that cannot be read as one (cut off, overwritten) is kept as it is: nothing in
// it counts as absent, every read and write of it fails with KeychainDamagedError until it can be
// read again, and takeDamagedFilesFound() lets the application tell the user once.
class Keychain {
public:
    enum class Backend { SecretService, PrivateFile };

    // The application's keychain. KELVORA_KEYCHAIN=secret-service|file forces the choice;
    // otherwise the backend remembered in the sandbox is used. The first time, a keychain file
    // found there means the file; in a test sandbox ($KELVORA_HOME) the file is used unless the
    // Secret Service is forced; otherwise the Secret Service when one answers, or when an earlier
    // run of this Kelvora left its settings but no keychain file (its secrets can only be in a
    // Secret Service, which is waited for); else the file. The choice is remembered.
    static Keychain &standard();
    static Backend standardBackend();
    // Remembers backend as the one of this sandbox (as a first run decides it).
    static bool rememberBackend(Backend backend, Error *error = nullptr);
    // Where the record of the backend and of the items holding a value is kept.
    static QString recordPath();

    // The private file follows the sandbox (privateFilePath()) unless a path is given.
    explicit Keychain(Backend backend, const QString &privateFilePath = {});
    virtual ~Keychain();

    Keychain(const Keychain &) = delete;
    Keychain &operator=(const Keychain &) = delete;

    Backend backend() const;
    QString filePath() const;
    static QString privateFilePath();

    // The stored password, or a null QString when there is none (error stays null) or it could
    // not be read (error says why; see KeychainErrorCode). Never puts up a prompt. A write that
    // is kept (see setPassword()) is read as written.
    // (Virtual so that a test can stand a keychain that fails in its own way in place of one.)
    virtual QString password(const QString &service, const QString &account,
                             Error *error = nullptr) const;
    // Writes never put up a prompt either, and never wait for the user. Where the Secret Service
    // cannot take a write now (its keyring is locked, it is not on the bus yet), the write is kept
    // in memory, in order, and succeeds: the keyring is asked to unlock once (its prompt waits on
    // a thread of its own; a keyring that ends before it answers gives way to the next one, which
    // is asked again), and the kept writes go to the Secret Service as soon as it takes them
    // (KeychainAccess::changed()), never to the private file. Until then reads answer them.
    virtual bool setPassword(const QString &service, const QString &account,
                             const QString &password, Error *error = nullptr);
    // Deleting an item that does not exist succeeds.
    virtual bool deletePassword(const QString &service, const QString &account,
                                Error *error = nullptr);

    // Whether writes are kept until the keychain takes them; their items ("service/account").
    // Kept writes live in memory alone: the record notes them once they are written.
    bool hasPendingWrites() const;
    bool isPending(const QString &service, const QString &account) const;
    QStringList pendingItems() const;
    // Why the keychain did not take the kept writes at its last try (KeychainLockedError or
    // KeychainUnavailableError); null when nothing is kept.
    Error whyPending() const;
    // Writes what was kept, as far as the keychain takes it now; true when nothing is left.
    bool writePending();
    // Forgets what is kept and not written (the application ends without it): the items named
    // ("service/account"). Nothing of it is written anywhere, and the record says of each item
    // what it said before.
    QStringList dropPendingWrites();

    // Whether the item may hold a non-empty value: false only when the standard keychain knows
    // that it holds none (never stored, emptied or deleted here, or, in a record of an earlier
    // Kelvora that did not list its items, first read empty). Worth asking while the item cannot
    // be read.
    bool mayHold(const QString &service, const QString &account) const;
    // Whether the record says that the item holds a value (it was stored here, and not emptied
    // or deleted here since), whatever a read of this keychain answers.
    bool recordedAsHolding(const QString &service, const QString &account) const;

    // Asks the keychain to make the item readable: the Secret Service puts up the keyring's
    // prompt. Waits for the user's answer; true once the item can be read. Never called on the
    // main thread (see KeychainAccess).
    bool unlock(const QString &service, const QString &account, Error *error = nullptr);

    // Whether a Secret Service answers on the session bus (started on demand); asked once.
    static bool secretServiceAvailable();

    // The damaged keychain files this process met, each handed out once.
    static QStringList takeDamagedFilesFound();
    // Whether the keychain file at path is still damaged, read now.
    static bool isDamagedFile(const QString &path);

private:
    // Whether this keychain keeps the record: it is the standard one, of the record's backend.
    bool keepsTheRecord() const;
    void noteHolds(const QString &service, const QString &account, bool holds) const;
    // What a read that found a value, or none, teaches the record: a value is noted; none is
    // noted only of an item the record knows nothing of.
    void noteRead(const QString &service, const QString &account, bool holds) const;
    // The write and the removal themselves, and the keeping of one the keychain cannot take now.
    bool write(const QString &service, const QString &account, const QString &password,
               Error *error);
    bool erase(const QString &service, const QString &account, Error *error);
    void keepUntilWritable(const QString &service, const QString &account, const QString &value,
                           bool remove);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
