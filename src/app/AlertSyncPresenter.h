#pragma once

#include "store/SyncPresenter.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace platform {
class Alert;
}

namespace shell {
class WindowHost;
}

// Shows what the sync asks of the user interface in the window where the user works: what answers
// the user's own request (a sync that cannot start, the progress of Sync All Now) as alerts over
// whatever it shows, and what happened without the user (a report, damaged settings, recovered
// text) in its notices, which never take the keys being typed. That window is looked up at each
// call, since windows come and go while the sync runs; both wait for the unlock of a locked
// window.
class AlertSyncPresenter : public SyncPresenter {
public:
    using WindowLookup = std::function<shell::WindowHost *()>;

    // window: the host of the window the sync speaks to (null when there is none).
    explicit AlertSyncPresenter(WindowLookup window);
    ~AlertSyncPresenter() override;

    void presentSyncAlert(const QString &title, const QString &message) override;
    void presentSyncNotice(const QString &title, const QString &message,
                           std::function<bool()> stillHolds = {}) override;
    void presentSyncProgress(const QString &title, const QString &message,
                             std::function<void()> onCancel) override;
    void setSyncProgressMessage(const QString &message) override;
    void dismissSyncProgress() override;
    void showFolder(const QString &localPath) override;

private:
    // Presents alert from the window's root (it goes on top of what the window shows); false when
    // there is no window to show it in.
    bool present(platform::Alert *alert);

    // Shows the notices that wait, in order, as far as a window can show them; the rest wait
    // for a window to become active.
    void presentWaitingNotices();

    WindowLookup m_window;
    QPointer<platform::Alert> m_progress;
    struct Notice {
        QString title;
        QString message;
        std::function<bool()> stillHolds;
    };
    QList<Notice> m_waitingNotices;
    QMetaObject::Connection m_waitForWindow;
};
