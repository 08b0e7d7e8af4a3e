#include "app/AlertSyncPresenter.h"

#include "platform/ui/Alert.h"
#include "platform/ui/NoticeBar.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationViewController.h"
#include "shell/WindowHost.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

namespace {

QString localized(const char *text) {
    return QCoreApplication::translate("Sync", text);
}

} // namespace

AlertSyncPresenter::AlertSyncPresenter(WindowLookup window)
    : m_window(std::move(window)) {}

AlertSyncPresenter::~AlertSyncPresenter() {
    QObject::disconnect(m_waitForWindow);
    dismissSyncProgress();
}

void AlertSyncPresenter::presentSyncAlert(const QString &title, const QString &message) {
    auto *alert = new platform::Alert(title, message);
    alert->addAction(localized("Cancel"), platform::Alert::ActionStyle::Cancel);
    present(alert);
}

void AlertSyncPresenter::presentSyncNotice(const QString &title, const QString &message,
                                           std::function<bool()> stillHolds) {
    m_waitingNotices.append({title, message, std::move(stillHolds)});
    presentWaitingNotices();
}

void AlertSyncPresenter::presentWaitingNotices() {
    while (!m_waitingNotices.isEmpty()) {
        const Notice &notice = m_waitingNotices.constFirst();
        shell::WindowHost *host = m_window();
        platform::Window *window = host ? host->window() : nullptr;
        if (!window) {
            if (!m_waitForWindow && qGuiApp != nullptr) {
                m_waitForWindow = QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged,
                                                   qGuiApp, [this](QWindow *window) {
                                                       if (window != nullptr) {
                                                           presentWaitingNotices();
                                                       }
                                                   });
            }
            return;
        }
        // In the window's notices, which never take the keys of someone typing.
        window->noticeBar()->post(
            {notice.title, notice.message, {{localized("OK")}}, {}, notice.stillHolds});
        m_waitingNotices.removeFirst();
    }
    QObject::disconnect(m_waitForWindow);
    m_waitForWindow = {};
}

void AlertSyncPresenter::presentSyncProgress(const QString &title, const QString &message,
                                             std::function<void()> onCancel) {
    dismissSyncProgress();
    auto *alert = new platform::Alert(title, message);
    alert->addAction(QStringLiteral("Cancel"), platform::Alert::ActionStyle::Cancel,
                     std::move(onCancel));
    if (present(alert))
        m_progress = alert;
}

void AlertSyncPresenter::setSyncProgressMessage(const QString &message) {
    if (m_progress)
        m_progress->setMessage(message);
}

void AlertSyncPresenter::dismissSyncProgress() {
    if (platform::Alert *alert = m_progress.data()) {
        m_progress.clear();
        // The progress alone: an alert shown over it meanwhile stays.
        alert->dismissFromPresenter(true);
    }
}

void AlertSyncPresenter::showFolder(const QString &localPath) {
    shell::WindowHost *host = m_window();
    if (shell::ApplicationViewController *root = host ? host->applicationViewController() : nullptr)
        root->openItem(localPath, true);
}

bool AlertSyncPresenter::present(platform::Alert *alert) {
    shell::WindowHost *host = m_window();
    platform::Window *window = host ? host->window() : nullptr;
    platform::ViewController *root = window ? window->rootViewController() : nullptr;
    if (!root) {
        delete alert;
        return false;
    }
    root->presentViewController(alert, true);
    return true;
}
