#pragma once

#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <memory>

// Ends the test (with message) when the scope it guards has not ended within timeoutMs: a main
// thread that waits for good (on a prompt nobody answers) cannot end the test itself.
class Watchdog {
public:
    Watchdog(int timeoutMs, const char *message)
        : m_thread(QThread::create([this, timeoutMs, message] {
            QMutexLocker locker(&m_mutex);
            const QDeadlineTimer deadline(timeoutMs);
            while (!m_done) {
                if (!m_ended.wait(&m_mutex, deadline) && !m_done)
                    qFatal("%s", message);
            }
        })) {
        m_thread->start();
    }
    ~Watchdog() {
        {
            QMutexLocker locker(&m_mutex);
            m_done = true;
            m_ended.wakeAll();
        }
        m_thread->wait();
    }

    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    QMutex m_mutex;
    QWaitCondition m_ended;
    bool m_done = false;
    std::unique_ptr<QThread> m_thread;
};
