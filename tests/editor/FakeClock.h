#pragma once

#include "editor/Clock.h"

#include <QList>

#include <algorithm>

// A clock that moves only when the test advances it.
class FakeClock : public editor::Clock {
public:
    TimerId startTimer(int milliseconds, std::function<void()> callback) override {
        m_timers.append({++m_lastId, m_now + milliseconds, std::move(callback)});
        return m_lastId;
    }

    void cancelTimer(TimerId id) override {
        m_timers.removeIf([id](const Timer &timer) { return timer.id == id; });
    }

    // Moves time on, firing every timer that falls due, in order.
    void advance(qint64 milliseconds) {
        const qint64 until = m_now + milliseconds;
        for (;;) {
            auto due = std::min_element(
                m_timers.begin(), m_timers.end(),
                [](const Timer &a, const Timer &b) { return a.deadline < b.deadline; });
            if (due == m_timers.end() || due->deadline > until)
                break;
            m_now = due->deadline;
            std::function<void()> callback = std::move(due->callback);
            m_timers.erase(due);
            callback();
        }
        m_now = until;
    }

private:
    struct Timer {
        TimerId id;
        qint64 deadline;
        std::function<void()> callback;
    };
    QList<Timer> m_timers;
    TimerId m_lastId = 0;
    qint64 m_now = 0;
};
