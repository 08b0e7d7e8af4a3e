#include "app/AlertSyncPresenter.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationViewController.h"
#include "shell/WindowHost.h"

#include <QCoreApplication>

namespace {

QString localized(const char *text) {
    return QCoreApplication::translate("Sync", text);
}

} // namespace

AlertSyncPresenter::AlertSyncPresenter(WindowLookup window)
    : m_window(std::move(window)) {}

AlertSyncPresenter::~AlertSyncPresenter() {
    dismissSyncProgress();
}

void AlertSyncPresenter::presentSyncAlert(const QString &title, const QString &message) {
    auto *alert = new platform::Alert(title, message);
    alert->addAction(localized("Cancel"), platform::Alert::ActionStyle::Cancel);
    present(alert);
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
        alert->dismissViewController(true);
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
