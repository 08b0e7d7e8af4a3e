#include "folders/DelayedCalls.h"

#include <cmath>

void TimerDelayedCalls::schedule(double seconds, std::function<void()> call) {
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [timer, call = std::move(call)] {
        timer->deleteLater();
        call();
    });
    timer->start(int(std::ceil(qMax(0.0, seconds) * 1000)));
}

void TimerDelayedCalls::cancelAll() {
    const QList<QTimer *> timers = findChildren<QTimer *>(Qt::FindDirectChildrenOnly);
    for (QTimer *timer : timers) {
        timer->stop();
        timer->deleteLater();
    }
}
