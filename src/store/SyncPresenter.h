#pragma once

#include <QString>

#include <functional>

// What the sync asks of the user interface, which lives above the store: alerts, the progress of
// a full sync, and showing a folder. Every call comes on the main thread.
class SyncPresenter {
public:
    virtual ~SyncPresenter() = default;

    // An alert with a title, a message and one "Cancel" button that only closes it.
    virtual void presentSyncAlert(const QString &title, const QString &message) = 0;
    // A notice of something that happened without the user (with one "OK" button that closes
    // it), shown as soon as a window can show it, where it never takes the keys being typed: one
    // given before any window is shown waits. stillHolds, when given, is asked again as the notice
    // is about to show: one whose news no longer holds by then is not shown.
    virtual void presentSyncNotice(const QString &title, const QString &message,
                                   std::function<bool()> stillHolds = {}) = 0;
    // The full-sync progress alert with one "Cancel" button; onCancel runs when it is pressed
    // (the alert closes itself then).
    virtual void presentSyncProgress(const QString &title, const QString &message,
                                     std::function<void()> onCancel) = 0;
    virtual void setSyncProgressMessage(const QString &message) = 0;
    virtual void dismissSyncProgress() = 0;
    // Shows the folder in place of one that could not be synced.
    virtual void showFolder(const QString &localPath) = 0;
};
