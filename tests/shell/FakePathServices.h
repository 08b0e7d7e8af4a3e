#pragma once

#include "platform/Sandbox.h"
#include "shell/PathServices.h"

#include <QFileInfo>
#include <QObject>
#include <QStringList>
#include <QTimer>

// What the sync engine says to the windows' spinner flags, said by the test.
class SpinnerWord : public QObject {
    Q_OBJECT

Q_SIGNALS:
    void announced(bool bring);
};

// The path controller as the shell sees it, over a real folder, recording what it is asked.
class FakePathServices : public shell::PathServices {
public:
    explicit FakePathServices(const QString &root)
        : m_root(root) {}

    QString localRoot() const override { return m_root; }
    bool ensureLocalRoot(platform::Error *error = nullptr) override {
        if (QFileInfo(m_root).isDir())
            return true;
        platform::Error::assign(error, platform::Sandbox::documentsFolderMissingError(m_root));
        return false;
    }
    QString defaultTextFileType() const override { return defaultType; }
    QString openFolderPath() const override { return openFolder; }
    void setOpenFolderPath(const QString &path, const RememberingWindow &window) override {
        openFolder = path;
        rememberedFrom = window;
    }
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
    void beginFullSync(shell::WindowHost *askedFrom) override {
        ++fullSyncs;
        fullSyncAskedFrom = askedFrom;
    }
    void beginFullSyncWithoutAlert() override { ++fullSyncs; }
    // The engine's word on the windows' spinner flags reaches every observer.
    void observeSyncSpinnerView(QObject *context,
                                std::function<void(bool bring)> observer) override {
        QObject::connect(&spinnerWord, &SpinnerWord::announced, context, std::move(observer));
    }
    void loginSuccess() override { ++loginSuccesses; }
    void loginFailed() override { ++loginFailures; }

    QString openFolder;
    QString openFile;
    bool linked = false;
    bool automatic = false;
    QString createdPath;
    platform::Error createError;
    QStringList queuedFolders;
    int visibleSyncs = 0;
    SpinnerWord spinnerWord;
    int fullSyncs = 0;
    int loginSuccesses = 0;
    int loginFailures = 0;
    shell::WindowHost *fullSyncAskedFrom = nullptr;
    RememberingWindow rememberedFrom;
    QString defaultType = QStringLiteral("txt");

private:
    QString m_root;
};
