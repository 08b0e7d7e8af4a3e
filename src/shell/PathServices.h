#pragma once

#include "platform/Error.h"
#include "shell/support/RememberingWindow.h"

#include <QString>

#include <functional>

class QObject;

namespace shell {

class WindowHost;

// What the shell asks of the application-wide path controller: the local side (local root,
// remembered open folder and file, item creation) and the sync requests.
class PathServices {
public:
    virtual ~PathServices() = default;

    virtual QString localRoot() const = 0;
    // For a road that puts something in the local root (a handed-over file, a URL command): true
    // once the folder stands there, made where it may be; else false with the error to show
    // (a Documents folder that was synced and is missing is never made anew in its place).
    virtual bool ensureLocalRoot(platform::Error *error = nullptr) = 0;
    // The extension of new files, as the user set it.
    virtual QString defaultTextFileType() const = 0;

    virtual QString openFolderPath() const = 0;
    // Remembers the folder that window shows (the rule for the open file looks at it).
    virtual void setOpenFolderPath(const QString &path, const RememberingWindow &window) = 0;
    virtual QString openFilePath() const = 0;
    virtual void setOpenFilePath(const QString &path) = 0;

    // Creates an untitled file or folder in the open folder when path is empty; the new path, or a
    // null string and *error.
    virtual QString createItemAtPath(const QString &path, bool folder,
                                     platform::Error *error = nullptr) = 0;

    virtual bool isLinked() const = 0;
    // Whether an account may be linked whose link cannot be read yet (a locked keyring): not
    // linked for the sync, but never taken for no account.
    virtual bool mayBeLinked() const { return isLinked(); }
    virtual bool syncAutomatically() const = 0;
    virtual bool isSyncInProgress() const = 0;
    // Calls callback once, on the main thread, when no folder reconciliation is left running (at
    // the next turn of the event loop when none runs now); never when context is gone first.
    virtual void notifyWhenSyncIdle(QObject *context, std::function<void()> callback) = 0;
    virtual void enqueueFolderSyncPathOperationRequest(const QString &path) = 0;
    virtual void enqueueSyncOperationsForVisiblePaths() = 0;
    // The full sync behind its progress alert, which names each folder as it begins. Its alerts
    // show in the window it is asked from while that one is shown (else where the user works).
    virtual void beginFullSync(WindowHost *askedFrom) = 0;
    // The root folder queued without any alert.
    virtual void beginFullSyncWithoutAlert() = 0;
    // Calls observer, while context lives, with each word of the sync engine on the windows'
    // spinner flags (WindowHost::bringSyncSpinnerView).
    virtual void observeSyncSpinnerView(QObject *context,
                                        std::function<void(bool bring)> observer) = 0;
    // The outcome of the Dropbox authorisation redirect.
    virtual void loginSuccess() = 0;
    virtual void loginFailed() = 0;
};

} // namespace shell
