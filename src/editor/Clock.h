#pragma once

#include <QtGlobal>

#include <functional>

namespace editor {

// Starts one-shot timers on the main thread. The editor's autosave asks its clock; tests hand
// the editor a clock they advance themselves.
class Clock {
public:
    using TimerId = quint64;

    virtual ~Clock() = default;
    // Calls callback once, after milliseconds, unless cancelled first. Never 0.
    virtual TimerId startTimer(int milliseconds, std::function<void()> callback) = 0;
    // Nothing when the timer has fired or was cancelled.
    virtual void cancelTimer(TimerId id) = 0;

    // The main event loop's clock.
    static Clock &system();
};

} // namespace editor
