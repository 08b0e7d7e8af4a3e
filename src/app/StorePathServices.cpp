#include "app/StorePathServices.h"

#include "shell/ApplicationViewController.h"
#include "store/PathController.h"

StorePathServices::StorePathServices(std::unique_ptr<PathController> controller)
    : m_controller(std::move(controller)) {}

StorePathServices::~StorePathServices() = default;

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

bool StorePathServices::syncAutomatically() const {
    return m_controller->syncAutomatically();
}

void StorePathServices::enqueueFolderSyncPathOperationRequest(const QString &path) {
    m_controller->enqueueFolderSyncPathOperationRequest(path);
}

void StorePathServices::enqueueSyncOperationsForVisiblePaths() {
    const QString folder = m_controller->openFolderPath();
    if (!folder.isEmpty())
        m_controller->enqueueFolderSyncPathOperationRequest(folder);
}

void StorePathServices::setApplicationViewController(shell::ApplicationViewController *controller) {
    m_controller->setApplicationViewController(controller);
}

void StorePathServices::setCurrentScene(PathControllerScene *scene) {
    m_controller->setCurrentScene(scene);
}
