#include "settings/lock/PasscodeAttempts.h"

#include <QStringList>

namespace settings {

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

} // namespace settings
