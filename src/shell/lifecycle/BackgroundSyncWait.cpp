#include "shell/lifecycle/BackgroundSyncWait.h"

#include "shell/PathServices.h"

#include <QPointer>

namespace shell {

BackgroundSyncWait::BackgroundSyncWait(QObject *parent)
    : QObject(parent) {}

BackgroundSyncWait::~BackgroundSyncWait() {
    endTask();
}

void BackgroundSyncWait::begin(PathServices *sync) {
    endTask();
    m_reenteringForeground = false;
    m_sync = sync;
    platform::Application *application = platform::Application::shared();
    if (!application)
        return;
    QPointer<BackgroundSyncWait> guard(this);
    const quint64 generation = ++m_generation;
    m_task = application->beginBackgroundTask([guard, generation]() {
        if (guard && guard->m_generation == generation)
            guard->endTask();
    });
    checkForFinishedBackgroundSync();
}

void BackgroundSyncWait::willEnterForeground() {
    m_reenteringForeground = true;
    checkForFinishedBackgroundSync();
}

void BackgroundSyncWait::checkForFinishedBackgroundSync() {
    if (!isWaiting())
        return;
    if (m_sync && m_sync->isSyncInProgress() && !m_reenteringForeground) {
        const quint64 generation = m_generation;
        m_sync->notifyWhenSyncIdle(this, [this, generation]() {
            if (m_generation == generation)
                checkForFinishedBackgroundSync();
        });
        return;
    }
    endTask();
}

void BackgroundSyncWait::endTask() {
    if (!isWaiting())
        return;
    ++m_generation;
    if (platform::Application *application = platform::Application::shared())
        application->endBackgroundTask(m_task);
    m_task = platform::Application::InvalidBackgroundTask;
}

} // namespace shell
