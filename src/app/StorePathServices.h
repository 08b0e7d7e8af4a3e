#pragma once

#include "shell/PathServices.h"

#include <QObject>
#include <QPointer>

#include <memory>

class AlertSyncPresenter;
class PathController;
class SyncController;

// The shell's view of the document store: the application-wide PathController and its
// SyncController, which reconciles the Documents folder with the linked Dropbox folder and shows
// its alerts over the application's windows. The process makes one: it owns the one sync engine
// and the one connection to the shadow store (a window scene's path controller asks this one).
class StorePathServices : public shell::PathServices {
public:
    explicit StorePathServices(std::unique_ptr<PathController> controller);
    ~StorePathServices() override;

    PathController *pathController() const { return m_controller.get(); }
    SyncController *syncController() const { return m_sync; }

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
    void setCurrentScene(shell::WindowHost *scene) override;
    shell::WindowHost *currentScene() const override;

private:
    class CurrentScene;

    // The window the sync's alerts go to: the current scene's while it is shown (the window that
    // last asked for a sync or showed the Dropbox settings), else the active window, else the key
    // window, else any shown scene window; without window scenes the application delegate's.
    shell::WindowHost *alertWindow() const;

    std::unique_ptr<PathController> m_controller;
    SyncController *m_sync = nullptr; // a child of m_controller
    std::unique_ptr<AlertSyncPresenter> m_presenter;
    std::unique_ptr<CurrentScene> m_currentScene;
};
