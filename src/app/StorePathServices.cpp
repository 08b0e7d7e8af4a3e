#include "app/StorePathServices.h"

#include "app/AlertSyncPresenter.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationViewController.h"
#include "shell/SceneController.h"
#include "store/PathController.h"
#include "store/SyncController.h"

#include <QTimer>

StorePathServices::StorePathServices(std::unique_ptr<PathController> controller)
    : m_controller(std::move(controller))
    , m_sync(new SyncController(*m_controller, PathController::dropboxClientsManager()))
    , m_presenter(std::make_unique<AlertSyncPresenter>(
          [this]() -> platform::ViewController * { return m_applicationViewController.data(); },
          [this] { return sceneRootController(); })) {
    m_sync->setPresenter(m_presenter.get());
}

StorePathServices::~StorePathServices() {
    m_sync->setPresenter(nullptr);
}

QString StorePathServices::localRoot() const {
    return m_controller->localRoot();
}

QString StorePathServices::openFolderPath() const {
    return m_controller->openFolderPath();
}

void StorePathServices::setOpenFolderPath(const QString &path) {
    m_controller->setOpenFolderPath(path);
}

QString StorePathServices::openFilePath() const {
    return m_controller->openFilePath();
}

void StorePathServices::setOpenFilePath(const QString &path) {
    m_controller->setOpenFilePath(path);
}

QString StorePathServices::createItemAtPath(const QString &path, bool folder,
                                            platform::Error *error) {
    return m_controller->createItemAtPath(path, folder, error);
}

bool StorePathServices::isLinked() const {
    return m_sync->isLinked();
}

bool StorePathServices::syncAutomatically() const {
    return m_controller->syncAutomatically();
}

bool StorePathServices::isSyncInProgress() const {
    return m_sync->isSyncInProgress();
}

void StorePathServices::notifyWhenSyncIdle(QObject *context, std::function<void()> callback) {
    if (!m_sync->isSyncInProgress()) {
        QTimer::singleShot(0, context, std::move(callback));
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(m_sync, &SyncController::syncIdle, context,
                                   [connection, callback = std::move(callback)] {
                                       QObject::disconnect(*connection);
                                       callback();
                                   });
}

void StorePathServices::enqueueFolderSyncPathOperationRequest(const QString &path) {
    m_sync->enqueueFolderSyncPathOperationRequest(path);
}

void StorePathServices::enqueueSyncOperationsForVisiblePaths() {
    m_sync->enqueueSyncOperationsForVisiblePaths();
}

void StorePathServices::beginFullSync() {
    m_sync->beginFullSync();
}

void StorePathServices::beginFullSyncWithoutAlert() {
    m_sync->beginFullSyncWithoutAlert();
}

void StorePathServices::loginSuccess() {
    m_sync->loginSuccess();
}

void StorePathServices::loginFailed() {
    m_sync->loginFailed();
}

void StorePathServices::setApplicationViewController(shell::ApplicationViewController *controller) {
    m_applicationViewController = controller;
    m_controller->setApplicationViewController(controller);
}

void StorePathServices::setCurrentScene(PathControllerScene *scene) {
    m_currentScene = dynamic_cast<QObject *>(scene);
    m_controller->setCurrentScene(scene);
}

platform::ViewController *StorePathServices::sceneRootController() const {
    auto *scene = qobject_cast<shell::SceneController *>(m_currentScene.data());
    platform::Window *window = scene ? scene->window() : nullptr;
    return window ? window->rootViewController() : nullptr;
}
