#include "shell/lifecycle/SplitViewReturn.h"

#include "platform/Device.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/DocumentBrowserScreen.h"
#include "shell/ItemViewController.h"
#include "shell/PathServices.h"
#include "shell/ShellServices.h"
#include "shell/WindowHost.h"
#include "shell/views/BrowserView.h"
#include "shell/views/Button.h"
#include "shell/views/Searchbar.h"

#include <QFileInfo>
#include <QUrl>

namespace shell {

namespace {

void hideSearchbar(BrowserViewController *pane) {
    if (pane)
        pane->browserView()->searchbar()->setHidden(true);
}

bool padFillingScreen(const DelegateContext &context) {
    platform::Window *window = context.window();
    return platform::Device::isPad() && window && window->fillsScreen();
}

// The local root, shown whether or not a folder stands there now.
QString documentsFolder(const DelegateContext &context) {
    PathServices *paths = context.pathController();
    return paths ? paths->localRoot() : QString();
}

} // namespace

void SplitViewReturn::recordOnResign(const DelegateContext &context) {
    ApplicationViewController *root = context.applicationViewController();
    if (!root || !context.showsRootController() || padFillingScreen(context) ||
        !context.localDocumentShown())
        return;
    BrowserViewController *primary = root->primaryBrowser();
    ItemViewController *item = primary ? primary->currentItemViewController() : nullptr;
    if (!item)
        return;
    context.host()->splitViewLatch() = {item->path(), true};
    hideSearchbar(primary);
}

bool SplitViewReturn::returnIfArmed(const DelegateContext &context) {
    WindowHost *host = context.host();
    if (!host || !host->splitViewLatch().armed || !padFillingScreen(context) ||
        !context.showsRootController() || !context.localDocumentShown())
        return false;
    const QString path = host->splitViewLatch().path;
    host->splitViewLatch().armed = false;
    if (QFileInfo(path).isDir())
        returnWithFolder(context);
    else
        returnWithFile(context, path);
    return true;
}

ApplicationViewController *SplitViewReturn::makeRootController(const DelegateContext &context) {
    auto *root = new ApplicationViewController();
    ApplicationViewController *replaced = context.applicationViewController();
    context.setApplicationViewController(root);
    platform::Animation::performWithoutAnimation([root]() { root->applyStatusBar(); });
    // The replaced controller goes once the window has let go of it.
    if (replaced && !replaced->parent())
        replaced->deleteLater();
    return root;
}

void SplitViewReturn::returnWithFolder(const DelegateContext &context) {
    PathServices *paths = context.pathController();
    const QString openFolder = paths ? paths->openFolderPath() : QString();
    platform::Window *window = context.window();
    ApplicationViewController *root = makeRootController(context);
    // A scene's window keeps the settings object's paper; the application's follows its own.
    ApplicationController *application = ApplicationController::shared();
    const ApplicationViewController *settings =
        application && application->applicationViewController()
            ? application->applicationViewController()
            : root;
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, settings->paper());
    window->setPalette(palette);
    window->setRootViewController(root);
    hideSearchbar(root->secondaryBrowser());
    if (openFolder.isEmpty() || !root->openItem(openFolder, false))
        root->openItem(documentsFolder(context), false);
}

void SplitViewReturn::returnWithFile(const DelegateContext &context, const QString &path) {
    platform::Window *window = context.window();
    if (ApplicationViewController *outgoing = context.applicationViewController())
        outgoing->openItem(documentsFolder(context), false);
    DocumentBrowserScreen *screen = context.documentBrowserViewController();
    if (!screen) {
        const auto &make = ShellServices::shared().makeDocumentBrowserViewController;
        screen = make ? make() : nullptr;
        if (screen && !screen->parent())
            screen->setParent(context.delegateObject());
    }
    ApplicationViewController *root = makeRootController(context);
    hideSearchbar(root->primaryBrowser());
    if (screen) {
        window->transitionToRootViewController(screen, double(0.65f), 0.5);
        screen->presentDocumentAtURL(QUrl::fromLocalFile(path));
        return;
    }
    // Without a document browser screen the new root controller reopens the file by path.
    window->setRootViewController(root);
    root->openItem(documentsFolder(context), false);
    root->openItem(path, false);
}

} // namespace shell
