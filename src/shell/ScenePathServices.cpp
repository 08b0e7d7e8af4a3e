#include "shell/ScenePathServices.h"

#include <QTimer>

namespace shell {

ScenePathServices::ScenePathServices(PathServices *application)
    : m_application(application) {}

QString ScenePathServices::localRoot() const {
    return m_application ? m_application->localRoot() : QString();
}

bool ScenePathServices::ensureLocalRoot(platform::Error *error) {
    return m_application && m_application->ensureLocalRoot(error);
}

QString ScenePathServices::defaultTextFileType() const {
    return m_application ? m_application->defaultTextFileType() : QString();
}

QString ScenePathServices::openFolderPath() const {
    return m_application ? m_application->openFolderPath() : QString();
}

void ScenePathServices::setOpenFolderPath(const QString &path, const RememberingWindow &window) {
    if (m_application)
        m_application->setOpenFolderPath(path, window);
}

QString ScenePathServices::openFilePath() const {
    return m_application ? m_application->openFilePath() : QString();
}

void ScenePathServices::setOpenFilePath(const QString &path) {
    if (m_application)
        m_application->setOpenFilePath(path);
}

QString ScenePathServices::createItemAtPath(const QString &path, bool folder,
                                            platform::Error *error) {
    return m_application ? m_application->createItemAtPath(path, folder, error) : QString();
}

bool ScenePathServices::isLinked() const {
    return m_application && m_application->isLinked();
}

bool ScenePathServices::mayBeLinked() const {
    return m_application && m_application->mayBeLinked();
}

bool ScenePathServices::syncAutomatically() const {
    return m_application && m_application->syncAutomatically();
}

bool ScenePathServices::isSyncInProgress() const {
    return m_application && m_application->isSyncInProgress();
}

void ScenePathServices::notifyWhenSyncIdle(QObject *context, std::function<void()> callback) {
    if (m_application)
        m_application->notifyWhenSyncIdle(context, std::move(callback));
    else
        QTimer::singleShot(0, context, std::move(callback));
}

void ScenePathServices::enqueueFolderSyncPathOperationRequest(const QString &path) {
    if (m_application)
        m_application->enqueueFolderSyncPathOperationRequest(path);
}

void ScenePathServices::enqueueSyncOperationsForVisiblePaths() {
    if (m_application)
        m_application->enqueueSyncOperationsForVisiblePaths();
}

void ScenePathServices::beginFullSync(WindowHost *askedFrom) {
    if (m_application)
        m_application->beginFullSync(askedFrom);
}

void ScenePathServices::beginFullSyncWithoutAlert() {
    if (m_application)
        m_application->beginFullSyncWithoutAlert();
}

void ScenePathServices::observeSyncSpinnerView(QObject *context,
                                               std::function<void(bool bring)> observer) {
    if (m_application)
        m_application->observeSyncSpinnerView(context, std::move(observer));
}

void ScenePathServices::loginSuccess() {
    if (m_application)
        m_application->loginSuccess();
}

void ScenePathServices::loginFailed() {
    if (m_application)
        m_application->loginFailed();
}

} // namespace shell
