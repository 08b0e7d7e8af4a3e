#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

namespace platform {
class Keychain;
}

namespace lock {

// The wrong passcodes typed since the last right one, and when the last of them was typed. After
// a few free attempts each further one has to wait, twice as long as the one before, up to a few
// minutes: a guesser is slowed down, while the owner is never locked out for good.
struct PasscodeAttempts {
    static constexpr int FreeAttempts = 5;
    static constexpr qint64 FirstDelayMs = 10 * 1000;
    static constexpr qint64 LongestDelayMs = 5 * 60 * 1000;

    int failures = 0;
    // Milliseconds since the epoch; 0 when none failed.
    qint64 lastFailureMs = 0;

    // How long an attempt has to wait after this many failures in a row.
    static qint64 delayAfter(int failures);
    // How long the next attempt still has to wait at nowMs. Never longer than the delay itself,
    // so that a clock set back does not stretch it.
    qint64 remainingWaitMs(qint64 nowMs) const;

    // The keychain form, "failures lastFailureMs"; an unreadable text counts as no failures.
    QString encoded() const;
    static PasscodeAttempts decoded(const QString &text);

    // What a lock says while it waits waitMs before it takes the next passcode.
    static QString waitMessage(qint64 waitMs);
};

// The wrong passcodes typed in a row for one passcode, kept in the keychain beside it (an item
// of the passcode's service), so that quitting undoes nothing and every lock that checks the
// passcode, the application's own screen and the lock component's splash alike, counts them
// together and waits by the one rule of PasscodeAttempts.
class WrongPasscodeCount {
public:
    WrongPasscodeCount(platform::Keychain &keychain, const QString &service,
                       const QString &account);

    PasscodeAttempts attempts() const;
    int failures() const { return attempts().failures; }
    // How long the next attempt has to wait, in milliseconds (0: it may come now).
    qint64 retryWaitMs() const;
    // One more wrong passcode, typed now.
    void addFailure() const;
    // A right passcode: the count starts again (written only when something is counted).
    void clear() const;

    // Milliseconds since the epoch, by the clock every count reads.
    static qint64 now();
    // Tests move time on with a clock of their own (empty: the system's).
    static void setClockForTesting(std::function<qint64()> clock);

private:
    void store(const PasscodeAttempts &attempts) const;

    platform::Keychain &m_keychain;
    QString m_service;
    QString m_account;
};

} // namespace lock
