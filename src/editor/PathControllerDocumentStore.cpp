#include "editor/PathControllerDocumentStore.h"

#include "store/PathController.h"
#include "store/SyncController.h"

namespace editor {

PathControllerDocumentStore::PathControllerDocumentStore(PathController *controller)
    : m_controller(controller) {}

void PathControllerDocumentStore::enqueuePathChangedNotification(const QString &path,
                                                                 const QString &changeType) {
    if (m_controller)
        m_controller->enqueuePathChangedNotification(path, changeType);
}

bool PathControllerDocumentStore::syncAutomatically() const {
    return m_controller && m_controller->syncAutomatically();
}

bool PathControllerDocumentStore::bringsSyncSpinnerView() const {
    return SyncController::bringsSyncSpinnerView(m_controller);
}

void PathControllerDocumentStore::enqueueFolderSyncPathOperationRequest(const QString &folder) {
    if (m_controller)
        m_controller->enqueueFolderSyncPathOperationRequest(folder);
}

} // namespace editor
