#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QTest>
#include <QTimer>

#include <memory>

// Spins the event loop until the turn after this one. What was put off to the next turn meanwhile
// has run by then: a queued call, a zero-delay timer, the end of a transition while animations
// are off. A check that it happened, or that nothing happened, can follow. A zero-delay timer
// runs after the ones started before it, and a queued call after the calls queued before it.
inline bool waitForNextTurn() {
    const auto timerRan = std::make_shared<bool>(false);
    const auto callRan = std::make_shared<bool>(false);
    QTimer::singleShot(0, QCoreApplication::instance(), [timerRan] { *timerRan = true; });
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [callRan] { *callRan = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&] { return *timerRan && *callRan; });
}
