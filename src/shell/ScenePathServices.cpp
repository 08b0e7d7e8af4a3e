#include "shell/ScenePathServices.h"

#include "shell/WindowHost.h"

#include <QTimer>

namespace shell {

ScenePathServices::ScenePathServices(PathServices *application, WindowHost *host)
    : m_application(application)
    , m_host(host) {}

template <typename Change>
void ScenePathServices::asThisWindow(Change change) const {
    WindowHost *previous = m_application->currentScene();
    m_application->setCurrentScene(m_host);
    change();
    m_application->setCurrentScene(previous);
}

QString ScenePathServices::localRoot() const {
    return m_application ? m_application->localRoot() : QString();
}

QString ScenePathServices::defaultTextFileType() const {
    return m_application ? m_application->defaultTextFileType() : QString();
}

QString ScenePathServices::openFolderPath() const {
    return m_application ? m_application->openFolderPath() : QString();
}

void ScenePathServices::setOpenFolderPath(const QString &path) {
    if (m_application)
        asThisWindow([&] { m_application->setOpenFolderPath(path); });
}

QString ScenePathServices::openFilePath() const {
    return m_application ? m_application->openFilePath() : QString();
}

void ScenePathServices::setOpenFilePath(const QString &path) {
    if (m_application)
        asThisWindow([&] { m_application->setOpenFilePath(path); });
}

QString ScenePathServices::createItemAtPath(const QString &path, bool folder,
                                            platform::Error *error) {
    return m_application ? m_application->createItemAtPath(path, folder, error) : QString();
}

bool ScenePathServices::isLinked() const {
    return m_application && m_application->isLinked();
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

void ScenePathServices::beginFullSync() {
    if (m_application)
        m_application->beginFullSync();
}

void ScenePathServices::beginFullSyncWithoutAlert() {
    if (m_application)
        m_application->beginFullSyncWithoutAlert();
}

void ScenePathServices::setBringSyncSpinnerView(const QString &value) {
    if (m_application)
        m_application->setBringSyncSpinnerView(value);
}

void ScenePathServices::loginSuccess() {
    if (m_application)
        m_application->loginSuccess();
}

void ScenePathServices::loginFailed() {
    if (m_application)
        m_application->loginFailed();
}

void ScenePathServices::setCurrentScene(WindowHost *scene) {
    if (m_application)
        m_application->setCurrentScene(scene);
}

WindowHost *ScenePathServices::currentScene() const {
    return m_application ? m_application->currentScene() : nullptr;
}

} // namespace shell
