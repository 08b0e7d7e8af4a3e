#include "app/AlertSyncPresenter.h"

#include "platform/ui/Alert.h"
#include "shell/ApplicationViewController.h"

#include <QCoreApplication>

namespace {

QString localized(const char *text) {
    return QCoreApplication::translate("Sync", text);
}

} // namespace

AlertSyncPresenter::AlertSyncPresenter(ControllerLookup applicationViewController,
                                       ControllerLookup sceneRoot)
    : m_applicationViewController(std::move(applicationViewController))
    , m_sceneRoot(std::move(sceneRoot)) {}

AlertSyncPresenter::~AlertSyncPresenter() {
    dismissSyncProgress();
}

void AlertSyncPresenter::presentSyncAlert(const QString &title, const QString &message) {
    platform::ViewController *host = m_applicationViewController();
    if (host == nullptr)
        return;
    auto *alert = new platform::Alert(title, message);
    alert->addAction(localized("Cancel"), platform::Alert::ActionStyle::Cancel);
    host->presentViewController(alert, true);
}

void AlertSyncPresenter::presentSyncProgress(const QString &title, const QString &message,
                                             std::function<void()> onCancel) {
    dismissSyncProgress();
    platform::ViewController *host = progressHost();
    if (host == nullptr)
        return;
    auto *alert = new platform::Alert(title, message);
    alert->addAction(QStringLiteral("Cancel"), platform::Alert::ActionStyle::Cancel,
                     std::move(onCancel));
    m_progress = alert;
    host->presentViewController(alert, true);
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
    if (auto *root =
            qobject_cast<shell::ApplicationViewController *>(m_applicationViewController()))
        root->openItem(localPath, true);
}

// Over whatever the current scene's root presents (the settings, say), else over the
// application's root controller.
platform::ViewController *AlertSyncPresenter::progressHost() const {
    if (platform::ViewController *root = m_sceneRoot()) {
        if (platform::ViewController *presented = root->presentedViewController())
            return presented;
    }
    return m_applicationViewController();
}
