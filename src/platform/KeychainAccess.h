#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QDBusServiceWatcher;
class QTimer;

namespace platform {

// Brings keychain items that cannot be read back within reach, and says when to read them again.
// An item in a locked keyring is unlocked on request through the keyring's own prompt, which
// waits for the user on a worker thread (one prompt at a time); a Secret Service that is not on
// the session bus yet is waited for. changed() says that a read may now give another answer:
// after a prompt was answered, when a Secret Service appeared on the bus, and, while anything
// waits, every RetryIntervalMs (a keyring unlocked from elsewhere, a file put back).
//
// A prompt is answered by the keyring it was put to, or not at all: when that keyring ends (or
// none was on the bus to ask), the prompt is given up without an answer, even if its thread has
// not come back (libsecret's call may never return once the keyring and its prompter are gone),
// and the keyring that comes next is asked in its place, as long as anything still waits.
class KeychainAccess : public QObject {
    Q_OBJECT

public:
    static constexpr int RetryIntervalMs = 2000;

    static KeychainAccess &shared();

    // Asks the standard keychain to unlock the item, unless an earlier request still waits for
    // its answer.
    void requestUnlock(const QString &service, const QString &account);
    bool isUnlocking() const { return m_prompt != nullptr; }

    // While at least one waiter (alive) waits, changed() also comes at each retry and when a
    // Secret Service appears.
    void startWaiting(QObject *waiter);
    void stopWaiting(QObject *waiter);
    bool isWaiting() const;

    // As the application ends with writes that the keychain could not take yet: writes what it
    // takes now and forgets the rest, never waiting for the keyring's prompt (quitting says so
    // first: see the application's quit guard). True when nothing was left unwritten; what was,
    // is named in the log.
    bool writePendingBeforeQuit();

    // What a prompt's thread calls in place of the keychain's unlock (a test holds the thread
    // there); an empty function gives the keychain's own back.
    using Unlock = std::function<bool(const QString &service, const QString &account)>;
    void setUnlockForTesting(Unlock unlock);

Q_SIGNALS:
    void changed();
    // The answer to requestUnlock(): whether the item can be read now.
    void unlockAnswered(bool unlocked);
    // The writes a keychain kept until it could take them are written, or were refused for good
    // (Keychain::setPassword()).
    void pendingWritesEnded();

private:
    struct Prompt;
    struct Item {
        QString service;
        QString account;
    };

    explicit KeychainAccess(QObject *parent = nullptr);
    void watchTheService();
    void startPrompt(const Item &item);
    void promptEnded(const std::shared_ptr<Prompt> &prompt);
    void giveUpPrompt();
    void serviceOwnerChanged(const QString &oldOwner, const QString &newOwner);
    void serviceAppeared();
    void updateRetries();

    QList<QPointer<QObject>> m_waiters;
    QTimer *m_retry = nullptr;
    QDBusServiceWatcher *m_serviceWatcher = nullptr;
    // The prompt whose answer is awaited; one given up is no longer here, and its thread, should
    // it ever come back, says nothing.
    std::shared_ptr<Prompt> m_prompt;
    // The item of a prompt given up, to be asked of the next keyring on the bus.
    std::optional<Item> m_askAgain;
    Unlock m_unlockForTesting;
};

} // namespace platform
