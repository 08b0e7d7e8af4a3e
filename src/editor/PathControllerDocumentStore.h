#pragma once

#include "editor/DocumentStore.h"

#include <QPointer>

#include <functional>

class PathController;

namespace editor {

// The editor's view of the document store: save reports and sync requests go to a path
// controller, the one given or the one the finder answers at each request.
class PathControllerDocumentStore : public DocumentStore {
public:
    explicit PathControllerDocumentStore(PathController *controller = nullptr);
    explicit PathControllerDocumentStore(std::function<PathController *()> finder);

    void enqueuePathChangedNotification(const QString &path, const QString &changeType) override;
    bool syncAutomatically() const override;
    void enqueueFolderSyncPathOperationRequest(const QString &folder) override;
    QString movedPath(const QString &path) const override;

private:
    PathController *controller() const;

    QPointer<PathController> m_controller;
    std::function<PathController *()> m_finder;
};

} // namespace editor
