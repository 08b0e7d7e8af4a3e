#pragma once

#include <QString>
#include <QtGlobal>

namespace settings {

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
};

} // namespace settings
