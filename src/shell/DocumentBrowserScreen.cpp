#include "shell/DocumentBrowserScreen.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationViewController.h"
#include "shell/ShellServices.h"
#include "shell/WindowHost.h"

#include <QPointer>

namespace shell {

DocumentBrowserScreen *DocumentBrowserScreen::installAsRoot(platform::Window *window,
                                                            QObject *owner) {
    const auto &make = ShellServices::shared().makeDocumentBrowserViewController;
    DocumentBrowserScreen *screen = make && window ? make() : nullptr;
    if (!screen)
        return nullptr;
    if (!screen->parent())
        screen->setParent(owner);
    window->transitionToRootViewController(screen, double(0.65f), 0.5);
    platform::Animation::performWithoutAnimation(
        [screen]() { screen->setShowStatusBarD(screen->showStatusBarD()); });
    return screen;
}

void DocumentBrowserScreen::presentDocumentToWriteIn(const QUrl &url) {
    // Taken first: a document of the Documents folder replaces this screen as the window's root.
    const QPointer<platform::Window> window =
        isViewLoaded() ? platform::Window::windowOf(view()) : nullptr;
    presentDocumentAtURL(url);
    // The window's root controller shows the document, as its root or presented over the browser.
    WindowHost *host = window ? WindowHost::of(window) : nullptr;
    if (ApplicationViewController *root = host ? host->applicationViewController() : nullptr)
        root->moveKeyboardIntoDocument(url.toLocalFile());
}

} // namespace shell
