#pragma once

#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Window.h"
#include "shell/WindowHost.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace shell {

class ApplicationViewController;
class BackgroundSyncWait;
class DocumentBrowserScreen;
class PathServices;

// The application delegate: owns the application-wide path controller, builds the window with
// the root controller at launch, reopens the remembered folder and file, installs the edit-menu
// items, copies the sample documents on the first launch and shows the passcode screen where it
// applies. The rest of the program finds its shared objects through shared().
class ApplicationController : public QObject,
                              public platform::ApplicationDelegate,
                              public WindowHost {
    Q_OBJECT

public:
    explicit ApplicationController(QObject *parent = nullptr);
    ~ApplicationController() override;

    // The delegate in use (null before one is made and after it is gone).
    static ApplicationController *shared();
    static void registerDefaults();

    QObject *hostObject() override { return this; }
    bool isWindowScene() const override { return false; }
    platform::Window *window() const override { return m_window; }
    void setWindow(platform::Window *window);
    ApplicationViewController *applicationViewController() const override;
    // A fresh root controller in place of the current one (the return from split view).
    void setApplicationViewController(ApplicationViewController *root) override;
    DocumentBrowserScreen *documentBrowserViewController() const override;
    // The application-wide path controller: the one sync engine of the process.
    PathServices *pathController() const override { return m_pathController.get(); }

    bool isIOS32OrLater() const { return true; }
    bool isIOS4OrLater() const { return true; }
    int preferredStatusBarStyle() const { return 1; }

    // True when the window shows the root controller (not the document browser screen).
    static bool showsRootController(const platform::Window *window);

    bool didFinishLaunching(const QVariantMap &launchOptions) override;
    bool openURL(const QUrl &url, const QVariantMap &options) override;
    bool continueUserActivity(const platform::UserActivity &activity) override;
    void willResignActive() override;
    void didEnterBackground() override;
    void willEnterForeground() override;
    void didBecomeActive() override;
    void willTerminate() override;
    // Every scene connects with a SceneController as its delegate.
    platform::SceneConfiguration
    configurationForConnectingSceneSession(const QString &sessionRole,
                                           const QVariantMap &options) override;

    // The background-sync wait: ends the background task once no reconciliation runs.
    void checkForFinishedBackgroundSync();
    bool reenteringForeground() const;

    // Locks the delegate's window when a passcode is stored or may be (the lock component's
    // splash where biometrics can be used).
    void showPasscodeScreenIfPasscodeEnabled();
    // Copies a bundled sample document into Documents under the same name; the new path, or a
    // null string when it exists already or cannot be written.
    static QString loadBundleFile(const QString &fileName);

    // The bundle's version ("CFBundleVersion").
    static QString bundleVersion();

    // Launch steps shared with the window scenes. The first launch of a version records it; the
    // very first one without a linked account (asked of linkTest) copies the sample documents and,
    // when padFillingScreen, remembers "Hello.txt" as the open file through remember.
    static void installEditMenuItems();
    static void recordLaunchAndCopySamples(const PathServices *linkTest, PathServices *remember,
                                           bool padFillingScreen);
    static bool biometricsUsable();
    // The appearance follows the desktop's colour scheme while the setting asks for it.
    static void applyAppearance();

private:
    void buildWindow();
    void showDocumentBrowserAsRoot();

    std::unique_ptr<PathServices> m_pathController;
    QPointer<platform::Window> m_window;
    QPointer<ApplicationViewController> m_applicationViewController;
    QPointer<DocumentBrowserScreen> m_documentBrowserViewController;
    BackgroundSyncWait *m_backgroundSync;
};

} // namespace shell
