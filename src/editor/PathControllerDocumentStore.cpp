#include "editor/PathControllerDocumentStore.h"

#include "store/PathController.h"

namespace editor {

PathControllerDocumentStore::PathControllerDocumentStore(PathController *controller)
    : m_controller(controller) {}

PathControllerDocumentStore::PathControllerDocumentStore(std::function<PathController *()> finder)
    : m_finder(std::move(finder)) {}

PathController *PathControllerDocumentStore::controller() const {
    return m_finder ? m_finder() : m_controller.data();
}

void PathControllerDocumentStore::enqueuePathChangedNotification(const QString &path,
                                                                 const QString &changeType) {
    if (PathController *store = controller())
        store->enqueuePathChangedNotification(path, changeType);
}

bool PathControllerDocumentStore::syncAutomatically() const {
    PathController *store = controller();
    return store && store->syncAutomatically();
}

void PathControllerDocumentStore::enqueueFolderSyncPathOperationRequest(const QString &folder) {
    if (PathController *store = controller())
        store->enqueueFolderSyncPathOperationRequest(folder);
}

QString PathControllerDocumentStore::movedPath(const QString &path) const {
    PathController *store = controller();
    return store ? store->movedPathOf(path) : QString();
}

} // namespace editor
