#pragma once

#include "shell/PathServices.h"

#include <QStringList>
#include <QTimer>

// The path controller as the shell sees it, over a real folder, recording what it is asked.
class FakePathServices : public shell::PathServices {
public:
    explicit FakePathServices(const QString &root)
        : m_root(root) {}

    QString localRoot() const override { return m_root; }
    QString defaultTextFileType() const override { return defaultType; }
    QString openFolderPath() const override { return openFolder; }
    void setOpenFolderPath(const QString &path) override { openFolder = path; }
    QString openFilePath() const override { return openFile; }
    void setOpenFilePath(const QString &path) override { openFile = path; }
    QString createItemAtPath(const QString &path, bool folder,
                             platform::Error *error = nullptr) override {
        Q_UNUSED(path);
        Q_UNUSED(folder);
        if (createError)
            platform::Error::assign(error, createError);
        return createError ? QString() : createdPath;
    }
    bool isLinked() const override { return linked; }
    bool syncAutomatically() const override { return automatic; }
    bool isSyncInProgress() const override { return false; }
    void notifyWhenSyncIdle(QObject *context, std::function<void()> callback) override {
        QTimer::singleShot(0, context, std::move(callback));
    }
    void enqueueFolderSyncPathOperationRequest(const QString &path) override {
        queuedFolders.append(path);
    }
    void enqueueSyncOperationsForVisiblePaths() override { ++visibleSyncs; }
    void beginFullSync() override { ++fullSyncs; }
    void beginFullSyncWithoutAlert() override { ++fullSyncs; }
    void setBringSyncSpinnerView(const QString &value) override { spinnerFlag = value; }
    void loginSuccess() override { ++loginSuccesses; }
    void loginFailed() override { ++loginFailures; }
    void setCurrentScene(shell::WindowHost *scene) override { lastScene = scene; }
    shell::WindowHost *currentScene() const override { return lastScene; }

    QString openFolder;
    QString openFile;
    bool linked = false;
    bool automatic = false;
    QString createdPath;
    platform::Error createError;
    QStringList queuedFolders;
    int visibleSyncs = 0;
    QString spinnerFlag;
    int fullSyncs = 0;
    int loginSuccesses = 0;
    int loginFailures = 0;
    shell::WindowHost *lastScene = nullptr;
    QString defaultType = QStringLiteral("txt");

private:
    QString m_root;
};
