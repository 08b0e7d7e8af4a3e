#include "shell/SceneController.h"

#include "platform/CloudKeyValueStore.h"
#include "platform/Device.h"
#include "platform/StartupTrace.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/WindowScene.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/DocumentBrowserScreen.h"
#include "shell/PasscodeScreen.h"
#include "shell/PathServices.h"
#include "shell/ScenePathServices.h"
#include "shell/ShellKeys.h"
#include "shell/ShellServices.h"
#include "shell/lifecycle/BackgroundSyncWait.h"
#include "shell/lifecycle/SplitViewReturn.h"
#include "shell/urls/DelegateContext.h"
#include "shell/urls/IncomingURLHandler.h"
#include "shell/urls/UserActivityHandler.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace shell {

namespace {

WindowHost::DocumentKind &lastPresentedKind() {
    static WindowHost::DocumentKind kind = WindowHost::DocumentKind::None;
    return kind;
}

} // namespace

SceneController::SceneController(QObject *parent)
    : QObject(parent)
    , m_pathController(std::make_unique<ScenePathServices>(syncController()))
    , m_backgroundSync(new BackgroundSyncWait(this)) {
    if (PathServices *sync = syncController())
        sync->observeSyncSpinnerView(this, [this](bool bring) { setBringSyncSpinnerView(bring); });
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

WindowHost::DocumentKind SceneController::NewCloudFilePath1() {
    return lastPresentedKind();
}

void SceneController::setNewCloudFilePath1(DocumentKind kind) {
    lastPresentedKind() = kind;
}

void SceneController::recordPresentedDocumentKind(DocumentKind kind) {
    setDocumentKind(kind);
    setNewCloudFilePath1(kind);
}

PathServices *SceneController::syncController() {
    ApplicationController *application = ApplicationController::shared();
    return application ? application->pathController() : nullptr;
}

bool SceneController::linkedAndAutomatic() {
    PathServices *services = syncController();
    return services && services->isLinked() && services->syncAutomatically();
}

void SceneController::willConnect(platform::WindowScene *scene, const QString &sessionRole,
                                  const QVariantMap &options) {
    // Of what is handed over with the connection only a document to open in the new window is
    // acted on.
    Q_UNUSED(sessionRole);
    const ShellServices &services = ShellServices::shared();
    if (ApplicationController::biometricsUsable() && services.configureLockComponent)
        services.configureLockComponent();
    ApplicationController::installEditMenuItems();

    platform::Window *window = makeWindow();
    window->setWindowScene(scene);
    setWindow(window);

    ApplicationController::recordLaunchAndCopySamples(syncController(), m_pathController.get(),
                                                      platform::Device::isPad() &&
                                                          window->fillsScreen());

    const QString openFolder = m_pathController ? m_pathController->openFolderPath() : QString();
    const QString openFile = m_pathController ? m_pathController->openFilePath() : QString();
    buildRootController();
    platform::StartupTrace::mark("scene: root controller built");
    window->makeKeyAndVisible();
    platform::StartupTrace::mark("scene: window shown");
    // The lock comes first: what the window shows is loaded only once it has gone.
    lockIfPasscodeStored();
    QPointer<SceneController> self(this);
    whenUnlocked([self, openFolder, openFile, options] {
        if (!self || !self->window() || !self->applicationViewController())
            return;
        self->openRememberedItems(openFolder, openFile);
        self->showDocumentBrowserAsRoot();
        self->openDocumentHandedOver(options);
        platform::StartupTrace::mark("scene: remembered items and browser");
    });
}

DocumentBrowserScreen *SceneController::documentBrowserViewController() const {
    return m_documentBrowserViewController;
}

void SceneController::openDocumentHandedOver(const QVariantMap &options) {
    const QString path = UserActivityHandler::documentPathOfConnectionActivity(options);
    if (!path.isEmpty() && m_documentBrowserViewController)
        m_documentBrowserViewController->presentDocumentToWriteIn(QUrl::fromLocalFile(path));
}

void SceneController::showDocumentBrowserAsRoot() {
    DocumentBrowserScreen *screen = DocumentBrowserScreen::installAsRoot(m_window, this);
    if (!screen) {
        // Without a document browser the root controller stays in front, showing Documents.
        setDocumentKind(DocumentKind::Local);
        return;
    }
    m_documentBrowserViewController = screen;
    m_window->makeKeyAndVisible();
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
    lockIfPasscodeStored();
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
    setBringSyncSpinnerView(true);
    if (showsRootController() && localDocumentShown() && linkedAndAutomatic())
        syncController()->enqueueSyncOperationsForVisiblePaths();
    if (platform::Application *application = platform::Application::shared()) {
        const bool light = platform::UserDefaults::standard().boolForKey(NightModeStatusBar);
        application->setStatusBarStyle(light ? preferredStatusBarStyle() : 0);
    }
    ApplicationController::applyAppearance();
    SplitViewReturn::returnIfArmed(DelegateContext::forScene(this));
}

} // namespace shell
