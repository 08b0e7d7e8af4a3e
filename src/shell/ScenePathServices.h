#pragma once

#include "shell/PathServices.h"

namespace shell {

// A window scene's path controller: it answers the path questions of its window and remembers
// the window's open folder and file. It owns no sync engine and no shadow store: everything it is
// asked to sync, and every question about the link, goes to the application's path controller, so
// that one process runs one engine.
class ScenePathServices : public PathServices {
public:
    // application: the application's path controller (may be null: then nothing is answered).
    explicit ScenePathServices(PathServices *application);

    PathServices *applicationPathController() const { return m_application; }

    QString localRoot() const override;
    bool ensureLocalRoot(platform::Error *error = nullptr) override;
    QString defaultTextFileType() const override;
    QString openFolderPath() const override;
    void setOpenFolderPath(const QString &path, const RememberingWindow &window) override;
    QString openFilePath() const override;
    void setOpenFilePath(const QString &path) override;
    QString createItemAtPath(const QString &path, bool folder,
                             platform::Error *error = nullptr) override;

    bool isLinked() const override;
    bool mayBeLinked() const override;
    bool syncAutomatically() const override;
    bool isSyncInProgress() const override;
    void notifyWhenSyncIdle(QObject *context, std::function<void()> callback) override;
    void enqueueFolderSyncPathOperationRequest(const QString &path) override;
    void enqueueSyncOperationsForVisiblePaths() override;
    void beginFullSync(WindowHost *askedFrom) override;
    void beginFullSyncWithoutAlert() override;
    void observeSyncSpinnerView(QObject *context,
                                std::function<void(bool bring)> observer) override;
    void loginSuccess() override;
    void loginFailed() override;

private:
    PathServices *m_application;
};

} // namespace shell
