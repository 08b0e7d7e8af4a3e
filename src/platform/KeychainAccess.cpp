#include "platform/KeychainAccess.h"

#include "platform/Keychain.h"
#include "platform/SecretServiceStore.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <memory>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcKeychainAccess, "kelvora.keychain")

} // namespace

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
    if (m_unlocking)
        return;
    Keychain &keychain = Keychain::standard();
    if (keychain.backend() != Keychain::Backend::SecretService)
        return;
    m_unlocking = true;
    auto unlocked = std::make_shared<bool>(false);
    m_prompt = QThread::create(
        [&keychain, service, account, unlocked] { *unlocked = keychain.unlock(service, account); });
    QThread *prompt = m_prompt;
    connect(prompt, &QThread::finished, this, [this, prompt, unlocked] {
        m_unlocking = false;
        if (m_prompt == prompt)
            m_prompt = nullptr;
        prompt->deleteLater();
        Q_EMIT unlockAnswered(*unlocked);
        Q_EMIT changed();
    });
    prompt->start();
}

bool KeychainAccess::writePendingBeforeQuit(int timeoutMs) {
    Keychain &keychain = Keychain::standard();
    if (!keychain.hasPendingWrites() || keychain.writePending())
        return true;
    const QStringList items = keychain.pendingItems();
    const QString first = items.first();
    const qsizetype slash = first.indexOf(QLatin1Char('/'));
    requestUnlock(first.left(slash), first.mid(slash + 1));
    if (m_prompt) {
        // The prompt waits on its thread; the answer is all that is left to do here.
        m_prompt->wait(QDeadlineTimer(timeoutMs));
    }
    if (keychain.writePending())
        return true;
    qCWarning(lcKeychainAccess).noquote()
        << "The keyring stayed locked: these keychain items were not written:"
        << keychain.pendingItems().join(QStringLiteral(", "));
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
    if (!m_serviceWatcher) {
        m_serviceWatcher = new QDBusServiceWatcher(QStringLiteral("org.freedesktop.secrets"),
                                                   QDBusConnection::sessionBus(),
                                                   QDBusServiceWatcher::WatchForRegistration, this);
        connect(m_serviceWatcher, &QDBusServiceWatcher::serviceRegistered, this,
                &KeychainAccess::serviceAppeared);
    }
    updateRetries();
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

void KeychainAccess::serviceAppeared() {
    // Whatever was known of an earlier service (its session) is of no use with this one.
    SecretServiceStore::reset();
    if (isWaiting())
        Q_EMIT changed();
}

} // namespace platform
