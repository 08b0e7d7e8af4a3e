#include "platform/StageTimes.h"

#include <QMutex>

#include <atomic>

namespace platform::StageTimes {

namespace {

std::atomic<bool> enabled{false};

struct Totals {
    QMutex mutex;
    QList<Total> totals;
};

Totals &shared() {
    static Totals totals;
    return totals;
}

} // namespace

void setEnabled(bool on) {
    enabled = on;
}

bool isEnabled() {
    return enabled.load(std::memory_order_relaxed);
}

void add(const char *stage, qint64 nanoseconds) {
    Totals &all = shared();
    QMutexLocker locker(&all.mutex);
    const QLatin1StringView name(stage);
    for (Total &total : all.totals) {
        if (total.stage == name) {
            total.nanoseconds += nanoseconds;
            ++total.count;
            return;
        }
    }
    all.totals.append({QString(name), nanoseconds, 1});
}

QList<Total> totals() {
    Totals &all = shared();
    QMutexLocker locker(&all.mutex);
    return all.totals;
}

void reset() {
    Totals &all = shared();
    QMutexLocker locker(&all.mutex);
    all.totals.clear();
}

} // namespace platform::StageTimes
