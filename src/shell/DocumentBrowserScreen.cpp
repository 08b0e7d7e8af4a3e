#include "shell/DocumentBrowserScreen.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"
#include "shell/ShellServices.h"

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

} // namespace shell
