#pragma once

#include <QString>

class QObject;
class QWidget;

namespace platform {
class Window;
class ViewController;
} // namespace platform

namespace shell {

class ApplicationViewController;
class DocumentBrowserScreen;
class PathServices;

// The owner of one application window: the application delegate on the road without window
// scenes, the delegate of the window's scene on the scene road. Both answer the same questions,
// so that URLs, activities, the moves between foreground and background and every command act on
// the window they belong to, whichever road the program takes.
class WindowHost {
public:
    virtual ~WindowHost() = default;

    // The delegate object itself (for guarded pointers).
    virtual QObject *hostObject() = 0;
    // True for the delegate of a window scene.
    virtual bool isWindowScene() const = 0;

    virtual platform::Window *window() const = 0;
    // The window's root controller (which may be presented over the document browser).
    virtual ApplicationViewController *applicationViewController() const = 0;
    // Replaces the root controller (the window's root is not changed here).
    virtual void setApplicationViewController(ApplicationViewController *root) = 0;
    virtual DocumentBrowserScreen *documentBrowserViewController() const = 0;

    // The document-kind marker of the window: "LOCALDOC", "NEWCLOUD", or anything else for
    // neither.
    virtual QString documentKindMarker() const = 0;
    virtual void setDocumentKindMarker(const QString &marker) = 0;

    // Where the window's remembered open folder and file are read and set.
    virtual PathServices *pathController() const = 0;

    // The window shows the root controller, not the document browser screen.
    bool showsRootController() const;
    bool localDocumentShown() const;
    // Writes "LOCALDOC" unless the marker holds it already.
    void markLocalDocument();
    bool windowFillsScreen() const;
    // What the window shows topmost: its root, or the last screen presented over it. Everything
    // the window presents (alerts, the passcode screen) goes over this one.
    platform::ViewController *topmostViewController() const;

    // Makes the root controller the window's root. Where it shows an outside document over the
    // document browser, in a navigation controller presented there, it is taken out of that
    // navigation controller first and the presentation is dismissed, so that nothing covers it.
    void showRootControllerInWindow();
    // Where the window shows an outside document over the document browser, closes it: its
    // editor stores the text in the document, then the presentation goes (once the save is done).
    void closeOutsideDocument();

    // A new application window at its default size, not shown yet.
    static platform::Window *makeWindow();
    // Makes a fresh root controller the window's root (the window's background its paper, the
    // status-bar setting applied once) and opens the remembered folder in it (else Documents)
    // and, on a pad whose window fills the screen, the remembered file.
    ApplicationViewController *buildRootController(const QString &openFolder,
                                                   const QString &openFile);
    // The application's own passcode screen over the window, when a passcode is stored (whatever
    // the settings say) and none is shown yet; the settings are closed first. True when one shows.
    bool presentPasscodeScreenIfPasscodeEnabled();
    platform::ViewController *passcodeScreenPresented() const;

    // The host of the window that shows view, on the road in use: the scene delegate of the
    // view's window (none for a view in no window); without scenes the application delegate.
    static WindowHost *of(const QWidget *view);
    // The host of the window whose root controller is root (a root controller that is no
    // window's: none on the scene road, the application delegate otherwise).
    static WindowHost *owning(const ApplicationViewController *root);
};

} // namespace shell
