#include "platform/KeychainAccess.h"

#include "platform/Keychain.h"
#include "platform/SecretServiceStore.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QLoggingCategory>
#include <QMutex>
#include <QThread>
#include <QTimer>

#include <utility>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcKeychainAccess, "kelvora.keychain")

const QString SecretServiceName = QStringLiteral("org.freedesktop.secrets");

// The unique name of the Secret Service on the session bus now; empty when none owns the name.
// Asked on the bus that the service watcher listens on, so that a change after the answer is
// always seen there.
QString secretServiceOwner() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    call << SecretServiceName;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().toString();
}

} // namespace

// One request to unlock, run on a thread of its own: which Secret Service was asked (its unique
// name, so that one started anew is told apart), and how it ended.
struct KeychainAccess::Prompt {
    explicit Prompt(Item asked)
        : item(std::move(asked)) {}

    void run(const Unlock &unlock) {
        const QString owner = secretServiceOwner();
        {
            const QMutexLocker locker(&mutex);
            askedOwner = owner;
        }
        unlocked = unlock(item.service, item.account);
        if (!unlocked)
            ownerAtTheAnswer = secretServiceOwner();
    }

    QString owner() const {
        const QMutexLocker locker(&mutex);
        return askedOwner;
    }

    // Read once the thread has finished. The keyring asked did not answer: it had ended by then,
    // or there was none.
    bool reachedNoKeyring() const {
        return !unlocked && (askedOwner.isEmpty() || ownerAtTheAnswer != askedOwner);
    }

    const Item item;
    QThread *thread = nullptr;
    bool unlocked = false;
    QString ownerAtTheAnswer;

private:
    mutable QMutex mutex;
    QString askedOwner;
};

KeychainAccess &KeychainAccess::shared() {
    // Lives as long as the process: a prompt still open at the end keeps its thread.
    static KeychainAccess *instance = new KeychainAccess();
    return *instance;
}

KeychainAccess::KeychainAccess(QObject *parent)
    : QObject(parent)
    , m_retry(new QTimer(this)) {
    m_retry->setInterval(RetryIntervalMs);
    connect(m_retry, &QTimer::timeout, this, &KeychainAccess::changed);
}

void KeychainAccess::requestUnlock(const QString &service, const QString &account) {
    if (m_prompt)
        return;
    if (Keychain::standard().backend() != Keychain::Backend::SecretService)
        return;
    startPrompt({service, account});
}

void KeychainAccess::setUnlockForTesting(Unlock unlock) {
    m_unlockForTesting = std::move(unlock);
}

void KeychainAccess::startPrompt(const Item &item) {
    // Watched before the prompt's thread asks who owns the name, so that the end of the keyring
    // it asks is never missed.
    watchTheService();
    Unlock unlock = m_unlockForTesting;
    if (!unlock) {
        unlock = [](const QString &service, const QString &account) {
            return Keychain::standard().unlock(service, account);
        };
    }
    auto prompt = std::make_shared<Prompt>(item);
    prompt->thread = QThread::create([prompt, unlock] { prompt->run(unlock); });
    connect(prompt->thread, &QThread::finished, this, [this, prompt] { promptEnded(prompt); });
    m_prompt = prompt;
    prompt->thread->start();
}

void KeychainAccess::promptEnded(const std::shared_ptr<Prompt> &prompt) {
    prompt->thread->deleteLater();
    if (m_prompt != prompt)
        return;
    if (prompt->reachedNoKeyring()) {
        giveUpPrompt();
        if (!prompt->ownerAtTheAnswer.isEmpty())
            serviceAppeared();
        return;
    }
    m_prompt.reset();
    Q_EMIT unlockAnswered(prompt->unlocked);
    Q_EMIT changed();
}

void KeychainAccess::giveUpPrompt() {
    m_askAgain = std::exchange(m_prompt, nullptr)->item;
}

bool KeychainAccess::writePendingBeforeQuit() {
    Keychain &keychain = Keychain::standard();
    if (!keychain.hasPendingWrites() || keychain.writePending())
        return true;
    qCWarning(lcKeychainAccess).noquote()
        << "The keyring could not take these keychain items, which were not stored:"
        << keychain.dropPendingWrites().join(QStringLiteral(", "));
    return false;
}

void KeychainAccess::startWaiting(QObject *waiter) {
    if (!waiter)
        return;
    for (const QPointer<QObject> &each : std::as_const(m_waiters)) {
        if (each == waiter)
            return;
    }
    m_waiters.append(waiter);
    connect(waiter, &QObject::destroyed, this, &KeychainAccess::updateRetries,
            Qt::UniqueConnection);
    watchTheService();
    updateRetries();
}

void KeychainAccess::watchTheService() {
    if (m_serviceWatcher)
        return;
    m_serviceWatcher = new QDBusServiceWatcher(SecretServiceName, QDBusConnection::sessionBus(),
                                               QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_serviceWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &oldOwner, const QString &newOwner) {
                serviceOwnerChanged(oldOwner, newOwner);
            });
}

void KeychainAccess::stopWaiting(QObject *waiter) {
    m_waiters.removeAll(waiter);
    updateRetries();
}

bool KeychainAccess::isWaiting() const {
    for (const QPointer<QObject> &each : m_waiters) {
        if (each)
            return true;
    }
    return false;
}

void KeychainAccess::updateRetries() {
    m_waiters.removeAll(QPointer<QObject>());
    if (isWaiting() && !m_retry->isActive())
        m_retry->start();
    else if (!isWaiting())
        m_retry->stop();
}

void KeychainAccess::serviceOwnerChanged(const QString &oldOwner, const QString &newOwner) {
    // The keyring asked has ended, and its prompt with it. Its thread is not waited for: libsecret
    // has been seen never to come back from a prompt whose prompter and keyring ended together.
    if (m_prompt && !oldOwner.isEmpty() && m_prompt->owner() == oldOwner)
        giveUpPrompt();
    if (!newOwner.isEmpty())
        serviceAppeared();
}

void KeychainAccess::serviceAppeared() {
    // Whatever was known of an earlier service (its session) is of no use with this one.
    SecretServiceStore::reset();
    if (isWaiting())
        Q_EMIT changed();
    // A prompt given up is put to this keyring, unless nothing waits any more once the retry
    // above is done (this keyring took the writes kept), or another prompt already asks it.
    const std::optional<Item> again = std::exchange(m_askAgain, std::nullopt);
    if (again && !m_prompt && isWaiting())
        startPrompt(*again);
}

} // namespace platform
