#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QDBusServiceWatcher;
class QThread;
class QTimer;

namespace platform {

// Brings keychain items that cannot be read back within reach, and says when to read them again.
// An item in a locked keyring is unlocked on request through the keyring's own prompt, which
// waits for the user on a worker thread (one prompt at a time); a Secret Service that is not on
// the session bus yet is waited for. changed() says that a read may now give another answer:
// after a prompt was answered, when a Secret Service appeared on the bus, and, while anything
// waits, every RetryIntervalMs (a keyring unlocked from elsewhere, a file put back).
class KeychainAccess : public QObject {
    Q_OBJECT

public:
    static constexpr int RetryIntervalMs = 2000;

    static KeychainAccess &shared();

    // Asks the standard keychain to unlock the item, unless an earlier request still waits for
    // its answer.
    void requestUnlock(const QString &service, const QString &account);
    bool isUnlocking() const { return m_unlocking; }

    // While at least one waiter (alive) waits, changed() also comes at each retry and when a
    // Secret Service appears.
    void startWaiting(QObject *waiter);
    void stopWaiting(QObject *waiter);
    bool isWaiting() const;

    // As the application ends with writes that the keychain could not take yet: asks the
    // keyring to unlock (its prompt still on a thread of its own), waits up to timeoutMs for the
    // answer, and writes them. True when nothing is left unwritten; what is, is named in the log.
    bool writePendingBeforeQuit(int timeoutMs = QuitUnlockTimeoutMs);
    static constexpr int QuitUnlockTimeoutMs = 2 * 60 * 1000;

Q_SIGNALS:
    void changed();
    // The answer to requestUnlock(): whether the item can be read now.
    void unlockAnswered(bool unlocked);
    // The writes a keychain kept until it could take them are written, or were refused for good
    // (Keychain::setPassword()).
    void pendingWritesEnded();

private:
    explicit KeychainAccess(QObject *parent = nullptr);
    void serviceAppeared();
    void updateRetries();

    QList<QPointer<QObject>> m_waiters;
    QTimer *m_retry = nullptr;
    QDBusServiceWatcher *m_serviceWatcher = nullptr;
    QThread *m_prompt = nullptr;
    bool m_unlocking = false;
};

} // namespace platform
