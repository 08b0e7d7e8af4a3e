#pragma once

#include "platform/ui/Window.h"
#include "platform/ui/WindowSceneDelegate.h"
#include "shell/WindowHost.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace shell {

class ApplicationViewController;
class DocumentBrowserScreen;
class BackgroundSyncWait;
class PathServices;

// The delegate of one window scene: owns the scene's window, its own root controller, the facts
// of its window (WindowHost: until the window first shows a document it shows none, and a window
// that shows only the document browser neither saves nor syncs when it resigns) and its own path
// controller, through which it reads (and on the first launch sets) the remembered open folder
// and file. That path controller runs no sync: link tests and sync requests go to the
// application delegate's path controller, the one engine of the process.
class SceneController : public QObject, public platform::WindowSceneDelegate, public WindowHost {
    Q_OBJECT

public:
    explicit SceneController(QObject *parent = nullptr);
    ~SceneController() override;

    QObject *hostObject() override { return this; }
    bool isWindowScene() const override { return true; }
    platform::Window *window() const override { return m_window; }
    void setWindow(platform::Window *window);
    ApplicationViewController *applicationViewController() const override;
    void setApplicationViewController(ApplicationViewController *controller) override;
    PathServices *pathController() const override { return m_pathController.get(); }
    // The scene's document browser screen, its window's root from the connection on.
    DocumentBrowserScreen *documentBrowserViewController() const override;

    // The kind of the document last presented in any window.
    static DocumentKind NewCloudFilePath1();
    static void setNewCloudFilePath1(DocumentKind kind);
    void recordPresentedDocumentKind(DocumentKind kind) override;

    int preferredStatusBarStyle() const { return 1; }
    bool reenteringForeground() const;
    void checkForFinishedBackgroundSync();

    void willConnect(platform::WindowScene *scene, const QString &sessionRole,
                     const QVariantMap &options) override;
    void willResignActive(platform::WindowScene *scene) override;
    void didEnterBackground(platform::WindowScene *scene) override;
    void willEnterForeground(platform::WindowScene *scene) override;
    void didBecomeActive(platform::WindowScene *scene) override;
    // Handles the first URL only.
    void openURLContexts(platform::WindowScene *scene, const QList<QUrl> &urls) override;
    void continueUserActivity(platform::WindowScene *scene,
                              const platform::UserActivity &activity) override;

private:
    void showDocumentBrowserAsRoot();
    // A window opened for a document (the document browser's "Open in a New Window") shows it.
    void openDocumentHandedOver(const QVariantMap &options);
    // The application delegate's path controller: link tests and syncs.
    static PathServices *syncController();
    static bool linkedAndAutomatic();

    std::unique_ptr<PathServices> m_pathController;
    QPointer<platform::Window> m_window;
    QPointer<ApplicationViewController> m_applicationViewController;
    QPointer<DocumentBrowserScreen> m_documentBrowserViewController;
    BackgroundSyncWait *m_backgroundSync;
};

} // namespace shell
