#pragma once

#include "shell/PathServices.h"
#include "shell/urls/DelegateContext.h"

#include <QObject>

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
    void beginFullSync(shell::WindowHost *askedFrom) override;
    void beginFullSyncWithoutAlert() override;
    void observeSyncSpinnerView(QObject *context,
                                std::function<void(bool bring)> observer) override;
    void loginSuccess() override;
    void loginFailed() override;

private:
    // The window the sync's alerts go to: the one a full sync is asked from, while it begins and
    // that window is shown; else the active window, else the key window, else any shown scene
    // window; without window scenes the application delegate's.
    shell::WindowHost *alertWindow() const;

    std::unique_ptr<PathController> m_controller;
    SyncController *m_sync = nullptr; // a child of m_controller
    std::unique_ptr<AlertSyncPresenter> m_presenter;
    // The window a full sync is asked from, while it begins.
    shell::DelegateContext m_askedFrom;
};
