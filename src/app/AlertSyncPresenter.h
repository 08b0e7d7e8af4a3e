#pragma once

#include "store/SyncPresenter.h"

#include <QPointer>

#include <functional>

namespace platform {
class Alert;
class ViewController;
} // namespace platform

// Shows what the sync asks of the user interface as alerts over the application's windows. The
// root controller and the window of the current scene are looked up at each call, since windows
// come and go while the sync runs.
class AlertSyncPresenter : public SyncPresenter {
public:
    using ControllerLookup = std::function<platform::ViewController *()>;

    // applicationViewController: the application's root controller; sceneRoot: the root
    // controller of the current scene's window (either may answer null).
    AlertSyncPresenter(ControllerLookup applicationViewController, ControllerLookup sceneRoot);
    ~AlertSyncPresenter() override;

    void presentSyncAlert(const QString &title, const QString &message) override;
    void presentSyncProgress(const QString &title, const QString &message,
                             std::function<void()> onCancel) override;
    void setSyncProgressMessage(const QString &message) override;
    void dismissSyncProgress() override;
    void showFolder(const QString &localPath) override;

private:
    platform::ViewController *progressHost() const;

    ControllerLookup m_applicationViewController;
    ControllerLookup m_sceneRoot;
    QPointer<platform::Alert> m_progress;
};
