#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Calls run later on the main loop, all of which one owner can withdraw at once. The search
// field debounces through it; tests hand in their own clock.
class DelayedCalls {
public:
    virtual ~DelayedCalls() = default;
    virtual void schedule(double seconds, std::function<void()> call) = 0;
    virtual void cancelAll() = 0;
};

// The main loop's timers.
class TimerDelayedCalls : public QObject, public DelayedCalls {
    Q_OBJECT

public:
    void schedule(double seconds, std::function<void()> call) override;
    void cancelAll() override;
};
