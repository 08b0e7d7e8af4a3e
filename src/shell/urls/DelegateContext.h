#pragma once

#include "platform/Error.h"

#include <QPointer>
#include <QString>

namespace platform {
class Window;
}

namespace shell {

class ApplicationController;
class ApplicationViewController;
class DocumentBrowserScreen;
class PathServices;
class SceneController;

// The delegate at hand for URLs, activities and the moves between foreground and background:
// the application delegate (the path without window scenes) or the delegate of one window scene.
// Each handler works on this delegate's window, root controller, document browser screen and
// document-kind marker, and sends every sync request to the application's path controller.
class DelegateContext {
public:
    static DelegateContext forApplication(ApplicationController *application);
    static DelegateContext forScene(SceneController *scene);

    bool isValid() const;
    bool isScene() const { return !m_scene.isNull(); }
    QObject *delegateObject() const;

    platform::Window *window() const;
    ApplicationViewController *applicationViewController() const;
    // Replaces the delegate's root controller (the window's root is not changed here). On the
    // application path the new one also becomes the settings object the views read.
    void setApplicationViewController(ApplicationViewController *root) const;
    // The delegate's document browser screen, if it has one.
    DocumentBrowserScreen *documentBrowserViewController() const;

    // The window shows the root controller, not the document browser screen.
    bool showsRootController() const;
    bool localDocumentShown() const;
    // Writes "LOCALDOC" where this delegate keeps its marker, unless it holds that already.
    void markLocalDocument() const;

    // Shows error in an alert (no title, "OK") over the window's root, whichever it is.
    void presentError(const platform::Error &error) const;

    // The delegate's own path controller (the remembered open folder and file).
    PathServices *pathController() const;
    // The application's path controller: link tests and every sync request.
    static PathServices *syncController();

private:
    QPointer<ApplicationController> m_application;
    QPointer<SceneController> m_scene;
};

} // namespace shell
