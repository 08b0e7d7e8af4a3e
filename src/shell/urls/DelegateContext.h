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
class WindowHost;

// The delegate at hand for URLs, activities and the moves between foreground and background:
// the host of one window (the application delegate on the road without window scenes, the
// delegate of one window scene on the scene road). Each handler works on this host's window, root
// controller, document browser screen and the window's facts, and sends every sync request to
// the application's path controller.
class DelegateContext {
public:
    static DelegateContext forApplication(ApplicationController *application);
    static DelegateContext forScene(SceneController *scene);
    static DelegateContext forHost(WindowHost *host);

    bool isValid() const;
    bool isScene() const;
    QObject *delegateObject() const { return m_object.data(); }
    // Null once the delegate is gone.
    WindowHost *host() const;

    platform::Window *window() const;
    ApplicationViewController *applicationViewController() const;
    // Replaces the delegate's root controller (the window's root is not changed here).
    void setApplicationViewController(ApplicationViewController *root) const;
    // The delegate's document browser screen, if it has one.
    DocumentBrowserScreen *documentBrowserViewController() const;

    // The window shows the root controller, not the document browser screen.
    bool showsRootController() const;
    bool localDocumentShown() const;
    // Marks a document of the Documents folder as shown in the window, before a path of it is
    // opened.
    void markLocalDocument() const;

    // Shows error in an alert (no title, "OK") over what the window shows topmost.
    void presentError(const platform::Error &error) const;

    // The delegate's own path controller (the remembered open folder and file).
    PathServices *pathController() const;
    // The application's path controller: link tests and every sync request.
    static PathServices *syncController();

private:
    QPointer<QObject> m_object;
    WindowHost *m_host = nullptr;
};

} // namespace shell
