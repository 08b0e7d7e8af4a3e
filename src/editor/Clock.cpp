#include "editor/Clock.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimer>

namespace editor {

namespace {

class EventLoopClock : public Clock {
public:
    TimerId startTimer(int milliseconds, std::function<void()> callback) override {
        const TimerId id = ++m_lastId;
        auto *timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, timer,
                         [this, id, callback = std::move(callback)] {
                             if (QTimer *fired = m_timers.take(id)) {
                                 fired->deleteLater();
                                 callback();
                             }
                         });
        m_timers.insert(id, timer);
        timer->start(milliseconds);
        return id;
    }

    void cancelTimer(TimerId id) override {
        if (QTimer *timer = m_timers.take(id)) {
            timer->stop();
            timer->deleteLater();
        }
    }

private:
    TimerId m_lastId = 0;
    QHash<TimerId, QTimer *> m_timers;
};

} // namespace

Clock &Clock::system() {
    static EventLoopClock clock;
    return clock;
}

} // namespace editor
