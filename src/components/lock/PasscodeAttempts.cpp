#include "components/lock/PasscodeAttempts.h"

#include "platform/Keychain.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

namespace lock {

namespace {

std::function<qint64()> &testClock() {
    static std::function<qint64()> clock;
    return clock;
}

} // namespace

qint64 PasscodeAttempts::delayAfter(int failures) {
    if (failures < FreeAttempts)
        return 0;
    const int doublings = failures - FreeAttempts;
    // Past this many doublings the delay is the longest anyway.
    if (doublings >= 16)
        return LongestDelayMs;
    return qMin(LongestDelayMs, FirstDelayMs << doublings);
}

qint64 PasscodeAttempts::remainingWaitMs(qint64 nowMs) const {
    const qint64 delay = delayAfter(failures);
    if (delay == 0)
        return 0;
    const qint64 elapsed = nowMs - lastFailureMs;
    if (elapsed < 0)
        return delay;
    return qMax<qint64>(0, delay - elapsed);
}

QString PasscodeAttempts::encoded() const {
    return QStringLiteral("%1 %2").arg(failures).arg(lastFailureMs);
}

PasscodeAttempts PasscodeAttempts::decoded(const QString &text) {
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() != 2)
        return {};
    bool failuresRead = false;
    bool timeRead = false;
    const int failures = parts[0].toInt(&failuresRead);
    const qint64 lastFailureMs = parts[1].toLongLong(&timeRead);
    if (!failuresRead || !timeRead || failures < 0)
        return {};
    return {failures, lastFailureMs};
}

QString PasscodeAttempts::waitMessage(qint64 waitMs) {
    const int seconds = int((waitMs + 999) / 1000);
    return QCoreApplication::translate(
        "PasscodeAttempts", "Too many wrong passcodes. Try again in %n second(s).", "", seconds);
}

WrongPasscodeCount::WrongPasscodeCount(platform::Keychain &keychain, const QString &service,
                                       const QString &account)
    : m_keychain(keychain)
    , m_service(service)
    , m_account(account) {}

PasscodeAttempts WrongPasscodeCount::attempts() const {
    return PasscodeAttempts::decoded(m_keychain.password(m_service, m_account));
}

qint64 WrongPasscodeCount::retryWaitMs() const {
    return attempts().remainingWaitMs(now());
}

void WrongPasscodeCount::addFailure() const {
    PasscodeAttempts counted = attempts();
    counted.failures += 1;
    counted.lastFailureMs = now();
    store(counted);
}

void WrongPasscodeCount::clear() const {
    if (!m_keychain.password(m_service, m_account).isNull())
        m_keychain.deletePassword(m_service, m_account);
}

void WrongPasscodeCount::store(const PasscodeAttempts &attempts) const {
    m_keychain.setPassword(m_service, m_account, attempts.encoded());
}

qint64 WrongPasscodeCount::now() {
    const std::function<qint64()> &clock = testClock();
    return clock ? clock() : QDateTime::currentMSecsSinceEpoch();
}

void WrongPasscodeCount::setClockForTesting(std::function<qint64()> clock) {
    testClock() = std::move(clock);
}

} // namespace lock
