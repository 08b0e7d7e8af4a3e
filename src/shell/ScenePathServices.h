#pragma once

#include "shell/PathServices.h"

#include <QPointer>

namespace shell {

class WindowHost;

// A window scene's path controller: it answers the path questions of its window and remembers
// the window's open folder and file, applying the device rules to its own window. It owns no
// sync engine and no shadow store: everything it is asked to sync, and every question about the
// link, goes to the application's path controller, so that one process runs one engine.
class ScenePathServices : public PathServices {
public:
    // application: the application's path controller (may be null: then nothing is answered).
    ScenePathServices(PathServices *application, WindowHost *host);

    PathServices *applicationPathController() const { return m_application; }

    QString localRoot() const override;
    QString defaultTextFileType() const override;
    QString openFolderPath() const override;
    void setOpenFolderPath(const QString &path) override;
    QString openFilePath() const override;
    void setOpenFilePath(const QString &path) override;
    QString createItemAtPath(const QString &path, bool folder,
                             platform::Error *error = nullptr) override;

    bool isLinked() const override;
    bool syncAutomatically() const override;
    bool isSyncInProgress() const override;
    void notifyWhenSyncIdle(QObject *context, std::function<void()> callback) override;
    void enqueueFolderSyncPathOperationRequest(const QString &path) override;
    void enqueueSyncOperationsForVisiblePaths() override;
    void beginFullSync() override;
    void beginFullSyncWithoutAlert() override;
    void setBringSyncSpinnerView(const QString &value) override;
    void loginSuccess() override;
    void loginFailed() override;
    void setCurrentScene(WindowHost *scene) override;
    WindowHost *currentScene() const override;

private:
    // Runs change with this window as the application controller's current scene, so that the
    // device rules of the remembered paths measure this window; the current scene is put back.
    template <typename Change>
    void asThisWindow(Change change) const;

    PathServices *m_application;
    WindowHost *m_host;
};

} // namespace shell
