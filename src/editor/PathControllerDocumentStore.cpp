#include "editor/PathControllerDocumentStore.h"

#include "store/PathController.h"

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

void PathControllerDocumentStore::enqueueFolderSyncPathOperationRequest(const QString &folder) {
    if (m_controller)
        m_controller->enqueueFolderSyncPathOperationRequest(folder);
}

} // namespace editor
