#include "shell/WindowHost.h"

#include "platform/Device.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/ItemViewController.h"
#include "shell/PasscodeScreen.h"
#include "shell/PathServices.h"
#include "shell/ShellKeys.h"
#include "shell/ShellServices.h"
#include "shell/WindowTitles.h"

#include <QPointer>

namespace shell {

namespace {

constexpr int DefaultWindowWidth = 1024;
constexpr int DefaultWindowHeight = 768;

// The launch picture over the whole window, fading out at once.
void coverWindow(platform::Window *window) {
    auto *cover = new QWidget();
    cover->setAutoFillBackground(true);
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    window->addOverlay(cover);
    QPointer<QWidget> guard(cover);
    platform::Animation::fade(cover, 0.0, 0.1, 0, platform::Animation::Curve::EaseInOut,
                              [guard](bool) { delete guard.data(); });
}

} // namespace

bool WindowHost::showsRootController() const {
    return ApplicationController::showsRootController(window());
}

WindowHost::DocumentKind WindowHost::documentKindSeenFrom(const QWidget *view) {
    const WindowHost *host = of(view);
    return host ? host->documentKind() : DocumentKind::None;
}

void WindowHost::setBringSyncSpinnerView(bool bring) {
    if (m_bringSyncSpinnerView == bring)
        return;
    m_bringSyncSpinnerView = bring;
    if (ApplicationViewController *root = applicationViewController())
        root->reloadData();
}

bool WindowHost::bringSyncSpinnerViewSeenFrom(const QWidget *view) {
    const WindowHost *host = of(view);
    return !host || host->bringSyncSpinnerView();
}

bool WindowHost::windowFillsScreen() const {
    return platform::Window::viewFillsScreen(window());
}

RememberingWindow WindowHost::rememberingWindow() const {
    return {windowFillsScreen(), localDocumentShown()};
}

platform::ViewController *WindowHost::topmostViewController() const {
    platform::Window *window = this->window();
    platform::ViewController *top = window ? window->rootViewController() : nullptr;
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

void WindowHost::showRootControllerInWindow() {
    platform::Window *window = this->window();
    ApplicationViewController *root = applicationViewController();
    if (!window || !root || window->rootViewController() == root)
        return;
    if (platform::NavigationController *holder = platform::NavigationController::of(root)) {
        const QPointer<platform::NavigationController> guard(holder);
        while (holder->topViewController() != root && holder->viewControllers().size() > 2)
            delete holder->popViewController(false);
        if (holder->topViewController() == root)
            holder->popViewController(false);
        if (platform::ViewController *presenting =
                guard ? guard->presentingViewController() : nullptr)
            presenting->dismissViewController(false);
    }
    window->setRootViewController(root);
}

void WindowHost::closeOutsideDocument() {
    platform::Window *window = this->window();
    ApplicationViewController *root = applicationViewController();
    if (!window || !root || window->rootViewController() == root ||
        !platform::NavigationController::of(root))
        return;
    ItemViewController *item = root->primaryBrowser()->currentItemViewController();
    if (!item || !item->isFileViewController())
        item = root->secondaryBrowser()->currentItemViewController();
    if (item)
        item->dismissAVC();
}

platform::Window *WindowHost::makeWindow() {
    auto *window = new platform::Window();
    WindowTitles::follow(window);
    window->resize(DefaultWindowWidth, DefaultWindowHeight);
    return window;
}

ApplicationViewController *WindowHost::buildRootController() {
    platform::Window *window = this->window();
    auto *root = new ApplicationViewController();
    setApplicationViewController(root);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, root->paper());
    window->setPalette(palette);
    platform::Animation::performWithoutAnimation([root]() { root->applyStatusBar(); });
    window->setRootViewController(root);
    return root;
}

void WindowHost::openRememberedItems(const QString &openFolder, const QString &openFile) {
    platform::Window *window = this->window();
    ApplicationViewController *root = applicationViewController();
    if (!window || !root)
        return;
    PathServices *paths = pathController();
    if (openFolder.isEmpty() || !root->openItem(openFolder, false))
        root->openItem(paths ? paths->localRoot() : QString(), false);
    if (platform::Device::isPad() && window->fillsScreen() && !openFile.isEmpty())
        root->openItem(openFile, false);
}

void WindowHost::whenUnlocked(std::function<void()> action) {
    platform::Window *window = this->window();
    if (!window) {
        action();
        return;
    }
    window->performWhenUnlocked(std::move(action));
}

bool WindowHost::lockIfPasscodeStored() {
    platform::Window *window = this->window();
    if (!window)
        return false;
    const ShellServices &services = ShellServices::shared();
    // One passcode, read by either lock: the question is asked once.
    const bool stored = (services.hasPasscode && services.hasPasscode()) ||
                        (services.lockComponentHasPasscode && services.lockComponentHasPasscode());
    if (stored) {
        if (ApplicationController::biometricsUsable() || !services.makePasscodeViewController)
            presentLockSplashScreen();
        else
            presentPasscodeScreenIfPasscodeEnabled();
    }
    return window->isLocked();
}

bool WindowHost::presentLockSplashScreen() {
    const ShellServices &services = ShellServices::shared();
    platform::Window *window = this->window();
    if (!services.makeLockSplashViewController || !window || window->isLocked())
        return false;
    // Over whatever the window shows, the editor of an outside document included.
    platform::ViewController *host = topmostViewController();
    if (!host)
        return false;
    platform::ViewController *splash = services.makeLockSplashViewController();
    if (!splash)
        return false;
    host->presentViewController(splash, true);
    return true;
}

platform::ViewController *WindowHost::passcodeScreenPresented() const {
    platform::Window *window = this->window();
    platform::ViewController *root = window ? window->rootViewController() : nullptr;
    for (platform::ViewController *shown = root ? root->presentedViewController() : nullptr; shown;
         shown = shown->presentedViewController()) {
        if (qobject_cast<PasscodeScreen *>(shown))
            return shown;
    }
    return nullptr;
}

bool WindowHost::presentPasscodeScreenIfPasscodeEnabled() {
    // A stored passcode is the lock, whatever the settings say.
    const ShellServices &services = ShellServices::shared();
    if (!services.hasPasscode || !services.hasPasscode() || !services.makePasscodeViewController)
        return false;
    platform::Window *window = this->window();
    platform::ViewController *root = window ? window->rootViewController() : nullptr;
    if (!root || passcodeScreenPresented())
        return false;
    PasscodeScreen *passcode = services.makePasscodeViewController();
    if (!passcode)
        return false;
    passcode->setViewState(0);
    if (platform::Device::isPad()) {
        QWidget *view = passcode->view();
        QPalette palette = view->palette();
        palette.setColor(QPalette::Window, QColor(224, 227, 232));
        view->setPalette(palette);
        view->setAutoFillBackground(true);
    }
    if (services.settingsShowing && services.settingsShowing())
        root->dismissViewController(false);
    root->presentViewController(passcode, false);
    coverWindow(window);
    if (QWidget *field = passcode->hiddenTextField())
        field->setFocus(Qt::OtherFocusReason);
    return true;
}

WindowHost *WindowHost::of(const QWidget *view) {
    if (!platform::Application::scenesInUse())
        return ApplicationController::shared();
    return dynamic_cast<WindowHost *>(view ? platform::WindowScene::delegateOf(view) : nullptr);
}

WindowHost *WindowHost::owning(const ApplicationViewController *root) {
    platform::Application *application = platform::Application::shared();
    if (!root || !application || !application->usesScenes())
        return ApplicationController::shared();
    for (platform::WindowScene *scene : application->connectedScenes()) {
        auto *host = dynamic_cast<WindowHost *>(scene->delegate());
        if (host && host->applicationViewController() == root)
            return host;
    }
    return nullptr;
}

} // namespace shell
