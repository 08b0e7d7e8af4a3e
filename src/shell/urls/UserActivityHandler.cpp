#include "shell/urls/UserActivityHandler.h"

#include "platform/ui/Window.h"
#include "shell/ApplicationViewController.h"
#include "shell/DocumentBrowserScreen.h"
#include "shell/PathServices.h"
#include "shell/ShellServices.h"
#include "shell/WindowHost.h"

#include <QUrl>

namespace shell {

const QString UserActivityHandler::OpenSettingsActivityType =
    QStringLiteral("com.zt.Corvane.openSettings");
const QString UserActivityHandler::OpenFCSettingsActivityType =
    QStringLiteral("com.zt.Corvane.openFCSettings");
const QString UserActivityHandler::OpenADSettingsActivityType =
    QStringLiteral("com.zt.Corvane.openADSettings");
const QString UserActivityHandler::NewFileActivityType = QStringLiteral("com.zt.Corvane.newFile");
const QString UserActivityHandler::NewFolderActivityType =
    QStringLiteral("com.zt.Corvane.newFolder");
const QString UserActivityHandler::OpenFileActivityType = QStringLiteral("com.zt.Corvane.openFile");
const QString UserActivityHandler::ConnectionActivityOption = QStringLiteral("UserActivity");

QString UserActivityHandler::documentPathOfConnectionActivity(const QVariantMap &options) {
    const QVariantMap activity = options.value(ConnectionActivityOption).toMap();
    if (activity.value(QStringLiteral("activityType")).toString() != OpenFileActivityType)
        return {};
    const QVariantMap userInfo = activity.value(QStringLiteral("userInfo")).toMap();
    return userInfo.value(QStringLiteral("pathId")).toString();
}

UserActivityHandler::UserActivityHandler(const DelegateContext &context)
    : m_context(context) {}

bool UserActivityHandler::handle(const platform::UserActivity &activity) {
    const QString &type = activity.activityType;
    if (presentSettings(type))
        return true;
    DocumentBrowserScreen *screen = browserScreen();
    platform::Window *window = m_context.window();
    if (screen && window && m_context.showsRootController())
        window->setRootViewController(screen);
    else if (WindowHost *host = m_context.host())
        host->closeOutsideDocument();
    m_context.markLocalDocument();
    if (type == NewFileActivityType)
        createAndPresent(false, screen);
    else if (type == NewFolderActivityType)
        createAndPresent(true, screen);
    return true;
}

bool UserActivityHandler::presentSettings(const QString &activityType) {
    const ShellServices &services = ShellServices::shared();
    const std::function<platform::ViewController *()> *make = nullptr;
    if (activityType == OpenFCSettingsActivityType)
        make = &services.viewControllerForDisplayingFCSettings;
    else if (activityType == OpenADSettingsActivityType)
        make = &services.viewControllerForDisplayingADSettings;
    else if (activityType == OpenSettingsActivityType)
        make = &services.viewControllerForDisplayingSettings;
    if (!make)
        return false;
    platform::Window *window = m_context.window();
    platform::ViewController *root = window ? window->rootViewController() : nullptr;
    if (*make && root) {
        if (platform::ViewController *settings = (*make)())
            root->presentViewController(settings, true);
    }
    return true;
}

DocumentBrowserScreen *UserActivityHandler::browserScreen() {
    if (DocumentBrowserScreen *screen = m_context.documentBrowserViewController())
        return screen;
    const auto &make = ShellServices::shared().makeDocumentBrowserViewController;
    DocumentBrowserScreen *screen = make ? make() : nullptr;
    if (screen && !screen->parent())
        screen->setParent(m_context.delegateObject());
    return screen;
}

void UserActivityHandler::createAndPresent(bool folder, DocumentBrowserScreen *screen) {
    PathServices *services = DelegateContext::syncController();
    if (!services)
        return;
    platform::Error error;
    const QString created = services->createItemAtPath(QString(), folder, &error);
    if (created.isEmpty()) {
        m_context.presentError(
            error ? error
                  : platform::Error(platform::CocoaErrorDomain, 0,
                                    QObject::tr("The item could not be created.")));
        return;
    }
    if (screen) {
        screen->presentDocumentAtURL(QUrl::fromLocalFile(created));
        return;
    }
    // Without a document browser screen the root controller opens the new item by path.
    ApplicationViewController *root = m_context.applicationViewController();
    platform::Window *window = m_context.window();
    if (!root)
        return;
    if (window && window->rootViewController() != root)
        window->setRootViewController(root);
    root->openItem(services->localRoot(), false);
    root->openItem(created, false);
}

} // namespace shell
