#pragma once

#include "shell/support/RememberingWindow.h"

#include <QString>

#include <functional>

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
// the window they belong to, whichever road the program takes. The facts of the window live
// here, one set per window: which kind of document it shows and its return from split view.
class WindowHost {
public:
    // Which kind of document the window shows: none until it first shows one, a document of the
    // Documents folder (opened and saved by path, synced), or one held elsewhere by an outside
    // document object (never synced).
    enum class DocumentKind { None, Local, Outside };

    // The return of a tablet window from split view to the full screen: the primary pane's path,
    // recorded when the window resigned narrower than the screen, and whether that return is
    // still to come.
    struct SplitViewLatch {
        QString path;
        bool armed = false;
    };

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

    DocumentKind documentKind() const { return m_documentKind; }
    void setDocumentKind(DocumentKind kind) { m_documentKind = kind; }
    // A document of kind was just presented in the window (a window scene also keeps it as the
    // last kind presented in any window).
    virtual void recordPresentedDocumentKind(DocumentKind kind) { setDocumentKind(kind); }
    // The one answer to "is a document of the Documents folder shown" in this window.
    bool localDocumentShown() const { return m_documentKind == DocumentKind::Local; }
    // The kind of document shown in the window of view, as its host answers (none for a view
    // that no host owns).
    static DocumentKind documentKindSeenFrom(const QWidget *view);

    SplitViewLatch &splitViewLatch() { return m_splitViewLatch; }

    // The window's spinner flag: while it holds (its first value) the window's folder rows show
    // sync activity and its saves ask for a sync of their folder. The sync engine's upload sets
    // it in every window; the activation of a window scene sets it again in that window alone.
    bool bringSyncSpinnerView() const { return m_bringSyncSpinnerView; }
    // Shown folder lists follow a change at once.
    void setBringSyncSpinnerView(bool bring);
    // The flag of the window of view (its first value for a view that no host owns).
    static bool bringSyncSpinnerViewSeenFrom(const QWidget *view);

    // Where the window's remembered open folder and file are read and set.
    virtual PathServices *pathController() const = 0;

    // The window shows the root controller, not the document browser screen.
    bool showsRootController() const;
    bool windowFillsScreen() const;
    // What the rule for the remembered open file sees of this window when its folder is
    // remembered.
    RememberingWindow rememberingWindow() const;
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
    // status-bar setting applied once), showing nothing yet.
    ApplicationViewController *buildRootController();
    // Opens the remembered folder in the root controller (else Documents) and, on a pad whose
    // window fills the screen, the remembered file.
    void openRememberedItems(const QString &openFolder, const QString &openFile);
    // Runs action once the window is unlocked (at once when it is not locked). What a window
    // loads at its start (the remembered document, folder listings) waits here, so that nothing
    // of it exists behind the lock for anything to reach.
    void whenUnlocked(std::function<void()> action);
    // Locks the window when a passcode is stored or may be (it cannot be read now), whatever the
    // settings say: the lock component's splash where biometrics can be used, else the
    // application's own passcode screen. True when the window is locked.
    bool lockIfPasscodeStored();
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

private:
    bool presentLockSplashScreen();

    DocumentKind m_documentKind = DocumentKind::None;
    SplitViewLatch m_splitViewLatch;
    bool m_bringSyncSpinnerView = true;
};

} // namespace shell
