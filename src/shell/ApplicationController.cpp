#include "shell/ApplicationController.h"

#include "platform/CloudKeyValueStore.h"
#include "platform/Device.h"
#include "platform/SafeFileWrite.h"
#include "platform/StartupTrace.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/FirstFrame.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationViewController.h"
#include "shell/DocumentBrowserScreen.h"
#include "shell/LaunchDecision.h"
#include "shell/PasscodeScreen.h"
#include "shell/PathServices.h"
#include "shell/SceneController.h"
#include "shell/ShellKeys.h"
#include "shell/ShellServices.h"
#include "shell/drawing/BundledTypeface.h"
#include "shell/drawing/CurrentAppearance.h"
#include "shell/lifecycle/BackgroundSyncWait.h"
#include "shell/lifecycle/SplitViewReturn.h"
#include "shell/support/FileManagerAdditions.h"
#include "shell/urls/DelegateContext.h"
#include "shell/urls/IncomingURLHandler.h"
#include "shell/urls/UserActivityHandler.h"
#include "shell/views/ViewSettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// Resources of a static library are registered by name, outside any namespace.
static void initShellBundleResources() {
    Q_INIT_RESOURCE(shell_bundle);
}

namespace shell {

namespace {

ApplicationController *g_shared = nullptr;

const QString HelloSample = QStringLiteral("Hello.txt");
const QString TipsSample = QStringLiteral("Tips & Tricks.txt");

} // namespace

void ApplicationController::applyAppearance() {
    const bool followSystem = platform::UserDefaults::standard().boolForKey(SystemDarkModeOption);
    CurrentAppearance::setAppearance(followSystem ? platform::Device::systemAppearance()
                                                  : platform::Device::Appearance::Light);
}

bool ApplicationController::biometricsUsable() {
    return platform::Device::biometrics() != platform::Device::Biometrics::None;
}

ApplicationController::ApplicationController(QObject *parent)
    : QObject(parent)
    , m_backgroundSync(new BackgroundSyncWait(this)) {
    initShellBundleResources();
    registerDefaults();
    if (const auto &make = ShellServices::shared().makePathController)
        m_pathController = make();
    platform::StartupTrace::mark("path controller made");
    g_shared = this;
    if (m_pathController)
        m_pathController->observeSyncSpinnerView(
            this, [this](bool bring) { setBringSyncSpinnerView(bring); });
    // A view reads the settings of its own window's root controller.
    ViewSettings::installResolver([](const QWidget *view) -> ViewSettings * {
        WindowHost *host = WindowHost::of(view);
        return host ? host->applicationViewController() : nullptr;
    });
    // Light and dark are read as views paint; those that keep colours take them anew.
    connect(&CurrentAppearance::instance(), &CurrentAppearance::appearanceChanged, this, [this] {
        if (m_applicationViewController)
            m_applicationViewController->clearDefaultsCaches(true);
    });
}

ApplicationController::~ApplicationController() {
    if (g_shared == this) {
        g_shared = nullptr;
        ViewSettings::installResolver(nullptr);
    }
    // Views that outlive the delegate (those of window scenes deleted later) read the built-in
    // settings, never its deleted root controller.
    if (m_applicationViewController && &ViewSettings::shared() == m_applicationViewController)
        ViewSettings::install(nullptr);
    delete m_applicationViewController.data();
    delete m_window.data();
}

ApplicationController *ApplicationController::shared() {
    return g_shared;
}

void ApplicationController::registerDefaults() {
    platform::UserDefaults::standard().registerDefaults({{PasscodeTimeoutDefaultsKey, 0}});
}

void ApplicationController::setWindow(platform::Window *window) {
    m_window = window;
}

ApplicationViewController *ApplicationController::applicationViewController() const {
    return m_applicationViewController;
}

void ApplicationController::setApplicationViewController(ApplicationViewController *root) {
    m_applicationViewController = root;
    ViewSettings::install(root);
}

DocumentBrowserScreen *ApplicationController::documentBrowserViewController() const {
    return m_documentBrowserViewController;
}

QString ApplicationController::bundleVersion() {
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("1") : version;
}

bool ApplicationController::showsRootController(const platform::Window *window) {
    return window && qobject_cast<ApplicationViewController *>(window->rootViewController());
}

bool ApplicationController::didFinishLaunching(const QVariantMap &launchOptions) {
    Q_UNUSED(launchOptions);
    // Before anything reads the text font: the default font is the bundled typeface.
    BundledTypeface::registerFaces();
    platform::StartupTrace::mark("typefaces registered");
    // Whether this machine asks for its passcode is its own matter: another machine's settings
    // never switch the lock off here.
    platform::CloudKeyValueStore &mirror = platform::CloudKeyValueStore::shared();
    mirror.setLocalKeys({PasscodeEnableDefaultsKey});
    mirror.registerMirror();
    const ShellServices &services = ShellServices::shared();
    if (biometricsUsable() && services.configureLockComponent)
        services.configureLockComponent();
    installEditMenuItems();
    // The window is made later at its default size, which fills the screen.
    recordLaunchAndCopySamples(m_pathController.get(), m_pathController.get(),
                               platform::Device::isPad());

    const QString openFolder = m_pathController ? m_pathController->openFolderPath() : QString();
    const QString openFile = m_pathController ? m_pathController->openFilePath() : QString();
    buildWindow();
    platform::StartupTrace::mark("delegate window built");
    // The lock comes first: what the window shows is loaded only once it has gone.
    lockIfPasscodeStored();
    QPointer<ApplicationController> self(this);
    const auto openItems = [self, openFolder, openFile] {
        if (!self || !self->window() || !self->applicationViewController())
            return;
        self->openRememberedItems(openFolder, openFile);
        if (platform::Device::launchShowsDocumentBrowser())
            self->showDocumentBrowserAsRoot();
    };
    if (platform::Application::scenesInUse()) {
        // No one sees this window: what it shows waits until a scene's window has shown its own.
        platform::FirstFrame::perform(this, [this, openItems] { whenUnlocked(openItems); });
    } else {
        whenUnlocked(openItems);
    }
    if (services.startRatingPrompt)
        services.startRatingPrompt();
    platform::StartupTrace::mark("delegate launch finished");
    return true;
}

void ApplicationController::installEditMenuItems() {
    platform::MenuController::shared().setMenuItems({
        {tr("Word Count"), QByteArrayLiteral("showWordCount")},
        {tr("Synonyms"), QByteArrayLiteral("replaceWord")},
        {tr("Antonyms"), QByteArrayLiteral("replaceAntWord")},
        {tr("Rhymes"), QByteArrayLiteral("replaceRhyWord")},
    });
}

void ApplicationController::recordLaunchAndCopySamples(const PathServices *linkTest,
                                                       PathServices *remember,
                                                       bool padFillingScreen) {
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const QString stored = defaults.hasStoredValue(LastLaunchedVersionKey)
                               ? defaults.stringForKey(LastLaunchedVersionKey)
                               : QString();
    // A link that cannot be read yet is an account all the same: no samples to sync into it.
    const bool linked = linkTest && linkTest->mayBeLinked();
    const LaunchDecision decision =
        LaunchDecision::decide(stored, bundleVersion(), linked, padFillingScreen);
    if (decision.copySamples) {
        const QString hello = loadBundleFile(HelloSample);
        if (!hello.isNull() && decision.rememberCopiedHello && remember)
            remember->setOpenFilePath(hello);
        loadBundleFile(TipsSample);
    }
    if (decision.recordVersion)
        defaults.setString(LastLaunchedVersionKey, bundleVersion());
}

QString ApplicationController::loadBundleFile(const QString &fileName) {
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')))
        return {};
    QFile resource(QStringLiteral(":/bundle/") + fileName);
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    const QByteArray contents = resource.readAll();
    const QString documents = FileManagerAdditions::documentDirectory();
    if (documents.isEmpty())
        return {};
    const QString destination = QDir(documents).filePath(fileName);
    // A sample never replaces anything the user has under its name, nor comes beside a document
    // whose name differs from it only in case or composition.
    if (!FileManagerAdditions::pathTakingName(destination).isNull())
        return {};
    return platform::SafeFileWrite::create(destination, contents) ? destination : QString();
}

void ApplicationController::buildWindow() {
    platform::Window *window = makeWindow();
    setWindow(window);
    applyAppearance();
    buildRootController();
    // With window scenes the user sees the scenes' windows; this one is never shown.
    if (!platform::Application::scenesInUse())
        window->makeKeyAndVisible();
}

void ApplicationController::showDocumentBrowserAsRoot() {
    DocumentBrowserScreen *screen = DocumentBrowserScreen::installAsRoot(m_window, this);
    if (!screen)
        return;
    m_documentBrowserViewController = screen;
    if (!platform::Application::scenesInUse())
        m_window->makeKeyAndVisible();
}

void ApplicationController::showPasscodeScreenIfPasscodeEnabled() {
    lockIfPasscodeStored();
}

bool ApplicationController::openURL(const QUrl &url, const QVariantMap &options) {
    Q_UNUSED(options);
    return IncomingURLHandler(DelegateContext::forApplication(this)).handle(url);
}

bool ApplicationController::continueUserActivity(const platform::UserActivity &activity) {
    return UserActivityHandler(DelegateContext::forApplication(this)).handle(activity);
}

void ApplicationController::checkForFinishedBackgroundSync() {
    m_backgroundSync->checkForFinishedBackgroundSync();
}

bool ApplicationController::reenteringForeground() const {
    return m_backgroundSync->reenteringForeground();
}

void ApplicationController::willResignActive() {
    if (localDocumentShown() && m_applicationViewController)
        m_applicationViewController->saveState();
    SplitViewReturn::recordOnResign(DelegateContext::forApplication(this));
}

void ApplicationController::didEnterBackground() {
    const bool local = localDocumentShown();
    const bool linkedAndAutomatic =
        m_pathController && m_pathController->isLinked() && m_pathController->syncAutomatically();
    if (local && m_applicationViewController) {
        m_applicationViewController->saveState();
        if (linkedAndAutomatic) {
            if (showsRootController(m_window))
                m_pathController->enqueueSyncOperationsForVisiblePaths();
            else
                m_pathController->beginFullSyncWithoutAlert();
        }
    }
    if (isIOS4OrLater())
        m_backgroundSync->begin(m_pathController.get());
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setObject(LastTimeGoneDefaultsKey, QDateTime::currentDateTimeUtc());
    defaults.synchronize();
    platform::CloudKeyValueStore::shared().synchronize();
    showPasscodeScreenIfPasscodeEnabled();
}

void ApplicationController::willEnterForeground() {
    if (auto *passcode = qobject_cast<PasscodeScreen *>(passcodeScreenPresented())) {
        if (QWidget *field = passcode->hiddenTextField())
            field->setFocus(Qt::OtherFocusReason);
    }
    m_backgroundSync->willEnterForeground();
}

void ApplicationController::didBecomeActive() {
    if (showsRootController(m_window) && localDocumentShown() && m_pathController &&
        m_pathController->isLinked() && m_pathController->syncAutomatically())
        m_pathController->enqueueSyncOperationsForVisiblePaths();
    applyAppearance();
    if (platform::Application *application = platform::Application::shared()) {
        const bool light = platform::UserDefaults::standard().boolForKey(NightModeStatusBar);
        application->setStatusBarStyle(light ? preferredStatusBarStyle() : 0);
    }
    SplitViewReturn::returnIfArmed(DelegateContext::forApplication(this));
}

platform::SceneConfiguration
ApplicationController::configurationForConnectingSceneSession(const QString &sessionRole,
                                                              const QVariantMap &options) {
    Q_UNUSED(options);
    return {QStringLiteral("Default Configuration"), sessionRole,
            []() -> std::unique_ptr<platform::WindowSceneDelegate> {
                return std::make_unique<SceneController>();
            }};
}

void ApplicationController::willTerminate() {
    if (localDocumentShown()) {
        if (m_applicationViewController)
            m_applicationViewController->saveState();
        if (m_pathController)
            m_pathController->enqueueSyncOperationsForVisiblePaths();
    }
    platform::UserDefaults::standard().synchronize();
    platform::CloudKeyValueStore::shared().synchronize();
}

} // namespace shell
