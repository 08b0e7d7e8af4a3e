#pragma once

#include "platform/ui/Application.h"

#include <QObject>

namespace shell {

class PathServices;

// Keeps the application working in the background until the running folder reconciliations are
// done: a background task is begun on entering the background and ended when the sync reports it
// is idle, when the application returns to the foreground, or when the background time runs out.
// The wait listens for the sync becoming idle; it never polls.
class BackgroundSyncWait : public QObject {
    Q_OBJECT

public:
    explicit BackgroundSyncWait(QObject *parent = nullptr);
    ~BackgroundSyncWait() override;

    // Clears reenteringForeground, begins a background task and starts waiting on sync.
    void begin(PathServices *sync);
    // Sets reenteringForeground, which ends a running wait at once.
    void willEnterForeground();

    // Ends the task unless a sync is still in progress and the application stays in the
    // background, in which case it waits for the sync to become idle and checks again.
    void checkForFinishedBackgroundSync();

    bool reenteringForeground() const { return m_reenteringForeground; }
    bool isWaiting() const { return m_task != platform::Application::InvalidBackgroundTask; }
    platform::Application::BackgroundTaskIdentifier backgroundTaskIdentifier() const {
        return m_task;
    }

private:
    void endTask();

    PathServices *m_sync = nullptr;
    platform::Application::BackgroundTaskIdentifier m_task =
        platform::Application::InvalidBackgroundTask;
    // Each wait has its own number, so that a check left over from an earlier wait ends nothing.
    quint64 m_generation = 0;
    bool m_reenteringForeground = false;
};

} // namespace shell
