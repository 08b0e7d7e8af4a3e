#pragma once

#include "editor/DocumentStore.h"

#include <QPointer>

class PathController;

namespace editor {

// The editor's view of the document store: save reports and sync requests go to a path
// controller.
class PathControllerDocumentStore : public DocumentStore {
public:
    explicit PathControllerDocumentStore(PathController *controller = nullptr);
    void setController(PathController *controller) { m_controller = controller; }

    void enqueuePathChangedNotification(const QString &path, const QString &changeType) override;
    bool syncAutomatically() const override;
    bool bringsSyncSpinnerView() const override;
    void enqueueFolderSyncPathOperationRequest(const QString &folder) override;

private:
    QPointer<PathController> m_controller;
};

} // namespace editor
