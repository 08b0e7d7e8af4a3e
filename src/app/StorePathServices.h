#pragma once

#include "shell/PathServices.h"

#include <memory>

class PathController;

// The shell's view of the document store: the application-wide PathController. Linking with
// Dropbox is not part of this build yet, so no account is ever linked and no full sync runs.
class StorePathServices : public shell::PathServices {
public:
    explicit StorePathServices(std::unique_ptr<PathController> controller);
    ~StorePathServices() override;

    PathController *pathController() const { return m_controller.get(); }

    QString localRoot() const override;
    QString openFolderPath() const override;
    void setOpenFolderPath(const QString &path) override;
    QString openFilePath() const override;
    void setOpenFilePath(const QString &path) override;
    QString createItemAtPath(const QString &path, bool folder,
                             platform::Error *error = nullptr) override;

    bool isLinked() const override { return false; }
    bool syncAutomatically() const override;
    bool isSyncInProgress() const override { return false; }
    void enqueueFolderSyncPathOperationRequest(const QString &path) override;
    void enqueueSyncOperationsForVisiblePaths() override;
    void beginFullSync() override {}
    void beginFullSyncWithoutAlert() override {}
    void setApplicationViewController(shell::ApplicationViewController *controller) override;
    void setCurrentScene(PathControllerScene *scene) override;

private:
    std::unique_ptr<PathController> m_controller;
};
