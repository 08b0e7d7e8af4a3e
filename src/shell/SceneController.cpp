#include "shell/SceneController.h"

#include "platform/CloudKeyValueStore.h"
#include "platform/Device.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/WindowScene.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/DocumentBrowserScreen.h"
#include "shell/PasscodeScreen.h"
#include "shell/PathServices.h"
#include "shell/ShellKeys.h"
#include "shell/ShellServices.h"
#include "shell/lifecycle/BackgroundSyncWait.h"
#include "shell/lifecycle/SplitViewReturn.h"
#include "shell/support/SharedFlags.h"
#include "shell/urls/DelegateContext.h"
#include "shell/urls/IncomingURLHandler.h"
#include "shell/urls/UserActivityHandler.h"

#include <QDateTime>
#include <QFileInfo>

namespace shell {

namespace {

constexpr int DefaultWindowWidth = 1024;
constexpr int DefaultWindowHeight = 768;

QString &lastPresentedMarker() {
    static QString marker;
    return marker;
}

} // namespace

SceneController::SceneController(QObject *parent)
    : QObject(parent)
    , m_backgroundSync(new BackgroundSyncWait(this)) {
    if (const auto &make = ShellServices::shared().makePathController)
        m_pathController = make();
    if (m_pathController)
        m_pathController->setCurrentScene(this);
}

SceneController::~SceneController() {
    delete m_applicationViewController.data();
    delete m_window.data();
}

void SceneController::setWindow(platform::Window *window) {
    m_window = window;
}

ApplicationViewController *SceneController::applicationViewController() const {
    return m_applicationViewController;
}

void SceneController::setApplicationViewController(ApplicationViewController *controller) {
    m_applicationViewController = controller;
}

QString SceneController::NewCloudFilePath1() {
    return lastPresentedMarker();
}

void SceneController::setNewCloudFilePath1(const QString &marker) {
    lastPresentedMarker() = marker;
}

PathServices *SceneController::syncController() {
    ApplicationController *application = ApplicationController::shared();
    return application ? application->pathController() : nullptr;
}

bool SceneController::linkedAndAutomatic() {
    PathServices *services = syncController();
    return services && services->isLinked() && services->syncAutomatically();
}

bool SceneController::windowFillsScreen() const {
    return platform::Window::viewFillsScreen(m_window);
}

bool SceneController::showsRootController() const {
    return ApplicationController::showsRootController(m_window);
}

bool SceneController::localDocumentShown() const {
    return m_newCloudFilePathURL == LocalDocumentMarker;
}

void SceneController::willConnect(platform::WindowScene *scene, const QString &sessionRole,
                                  const QVariantMap &options) {
    // Activities and URLs handed over with the connection are not acted on.
    Q_UNUSED(sessionRole);
    Q_UNUSED(options);
    const ShellServices &services = ShellServices::shared();
    if (ApplicationController::biometricsUsable() && services.configureLockComponent)
        services.configureLockComponent();
    ApplicationController::installEditMenuItems();

    auto *window = new platform::Window();
    window->setWindowTitle(QStringLiteral("Kelvora"));
    window->resize(DefaultWindowWidth, DefaultWindowHeight);
    window->setWindowScene(scene);
    setWindow(window);

    ApplicationController::recordLaunchAndCopySamples(syncController(), m_pathController.get(),
                                                      platform::Device::isPad() &&
                                                          window->fillsScreen());

    const QString openFolder = m_pathController ? m_pathController->openFolderPath() : QString();
    const QString openFile = m_pathController ? m_pathController->openFilePath() : QString();
    buildRootController(openFolder, openFile);
    window->makeKeyAndVisible();
    showDocumentBrowserAsRoot();
    presentPasscodeScreenIfPasscodeEnabled();
}

DocumentBrowserScreen *SceneController::documentBrowserViewController() const {
    return m_documentBrowserViewController;
}

void SceneController::showDocumentBrowserAsRoot() {
    DocumentBrowserScreen *screen = DocumentBrowserScreen::installAsRoot(m_window, this);
    if (!screen)
        return;
    m_documentBrowserViewController = screen;
    m_window->makeKeyAndVisible();
}

void SceneController::buildRootController(const QString &openFolder, const QString &openFile) {
    auto *root = new ApplicationViewController();
    setApplicationViewController(root);
    ApplicationController *application = ApplicationController::shared();
    const ApplicationViewController *settings =
        application && application->applicationViewController()
            ? application->applicationViewController()
            : root;
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, settings->paper());
    m_window->setPalette(palette);
    platform::Animation::performWithoutAnimation(
        [root]() { root->setShowStatusBar(root->showStatusBar()); });
    m_window->setRootViewController(root);

    // The root controller shows the Documents folder, a local document.
    if (m_newCloudFilePathURL != LocalDocumentMarker)
        setNewCloudFilePathURL(LocalDocumentMarker);
    if (openFolder.isEmpty() || !root->openItem(openFolder, false)) {
        const QString documents = m_pathController ? m_pathController->localRoot() : QString();
        root->openItem(documents, false);
    }
    if (platform::Device::isPad() && m_window->fillsScreen() && !openFile.isEmpty())
        root->openItem(openFile, false);
}

void SceneController::willResignActive(platform::WindowScene *scene) {
    Q_UNUSED(scene);
    if (localDocumentShown() && m_applicationViewController)
        m_applicationViewController->saveState();
    SplitViewReturn::recordOnResign(DelegateContext::forScene(this));
}

void SceneController::didEnterBackground(platform::WindowScene *scene) {
    Q_UNUSED(scene);
    if (localDocumentShown() && m_applicationViewController) {
        m_applicationViewController->saveState();
        if (linkedAndAutomatic()) {
            PathServices *sync = syncController();
            sync->setCurrentScene(this);
            const QString folder =
                m_pathController ? m_pathController->openFolderPath() : QString();
            const QString file = m_pathController ? m_pathController->openFilePath() : QString();
            if (!folder.isEmpty())
                sync->enqueueFolderSyncPathOperationRequest(folder);
            const QString fileFolder = file.isEmpty() ? QString() : QFileInfo(file).path();
            if (!fileFolder.isEmpty() && fileFolder != folder)
                sync->enqueueFolderSyncPathOperationRequest(fileFolder);
            m_backgroundSync->begin(sync);
        }
    }
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setObject(LastTimeGoneDefaultsKey, QDateTime::currentDateTimeUtc());
    defaults.synchronize();
    platform::CloudKeyValueStore::shared().synchronize();
    presentLockSplashScreen();
    presentPasscodeScreenIfPasscodeEnabled();
}

void SceneController::presentPasscodeScreenIfPasscodeEnabled() {
    const ShellServices &services = ShellServices::shared();
    if (ApplicationController::biometricsUsable() || !m_window ||
        !platform::UserDefaults::standard().boolForKey(PasscodeEnableDefaultsKey) ||
        !services.hasPasscode || !services.makePasscodeViewController || !services.hasPasscode())
        return;
    platform::ViewController *root = m_window->rootViewController();
    if (!root)
        return;
    for (platform::ViewController *shown = root->presentedViewController(); shown;
         shown = shown->presentedViewController()) {
        if (qobject_cast<PasscodeScreen *>(shown))
            return;
    }
    PasscodeScreen *passcode = services.makePasscodeViewController();
    if (!passcode)
        return;
    passcode->setViewState(0);
    root->presentViewController(passcode, false);
    if (QWidget *field = passcode->hiddenTextField())
        field->setFocus(Qt::OtherFocusReason);
}

void SceneController::presentLockSplashScreen() {
    const ShellServices &services = ShellServices::shared();
    if (!services.lockComponentHasPasscode || !services.makeLockSplashViewController ||
        !services.lockComponentHasPasscode() || !m_window)
        return;
    platform::ViewController *root = m_window->rootViewController();
    if (!root)
        return;
    // Over the editor of an outside document when one is presented, else over the root.
    platform::ViewController *host = root;
    if (m_newCloudFilePathURL == NewCloudDocumentMarker && root->presentedViewController())
        host = root->presentedViewController();
    if (platform::ViewController *splash = services.makeLockSplashViewController())
        host->presentViewController(splash, true);
}

void SceneController::willEnterForeground(platform::WindowScene *scene) {
    Q_UNUSED(scene);
    m_backgroundSync->willEnterForeground();
}

bool SceneController::reenteringForeground() const {
    return m_backgroundSync->reenteringForeground();
}

void SceneController::checkForFinishedBackgroundSync() {
    m_backgroundSync->checkForFinishedBackgroundSync();
}

void SceneController::openURLContexts(platform::WindowScene *scene, const QList<QUrl> &urls) {
    Q_UNUSED(scene);
    if (!urls.isEmpty())
        IncomingURLHandler(DelegateContext::forScene(this)).handle(urls.first());
}

void SceneController::continueUserActivity(platform::WindowScene *scene,
                                           const platform::UserActivity &activity) {
    Q_UNUSED(scene);
    UserActivityHandler(DelegateContext::forScene(this)).handle(activity);
}

void SceneController::didBecomeActive(platform::WindowScene *scene) {
    Q_UNUSED(scene);
    flags::BringSyncSpinnerView = BringSyncSpinnerViewValue;
    if (showsRootController() && localDocumentShown() && linkedAndAutomatic()) {
        PathServices *sync = syncController();
        sync->setCurrentScene(this);
        sync->enqueueSyncOperationsForVisiblePaths();
    }
    if (platform::Application *application = platform::Application::shared()) {
        const bool light = platform::UserDefaults::standard().boolForKey(NightModeStatusBar);
        application->setStatusBarStyle(light ? preferredStatusBarStyle() : 0);
    }
    ApplicationController::applyAppearance();
    SplitViewReturn::returnIfArmed(DelegateContext::forScene(this));
}

} // namespace shell
