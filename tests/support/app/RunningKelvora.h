#pragma once

#include "LoopbackDropboxServers.h"
#include "TestSandbox.h"

#include <QAccessible>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>

class KelvoraApplication;
class QWidget;
class QWindow;

namespace platform {
class Window;
}

// Kelvora as a user meets it: the program main launches (KelvoraApplication), in a sandbox of its
// own, on the window-scene road it takes by default, driven only through its windows. Controls are
// found as a screen reader finds them, by accessible role and name; clicks are mouse presses at
// window coordinates and keys go to the focus window, so hit testing, focus, modality and stacking
// are the user's. Dropbox is out of reach unless the test runs the emulator.
class RunningKelvora {
public:
    RunningKelvora();
    ~RunningKelvora();

    RunningKelvora(const RunningKelvora &) = delete;
    RunningKelvora &operator=(const RunningKelvora &) = delete;

    // Launches the program and waits until its first window is shown and active. False when the
    // program could not launch or shows no window.
    bool launch();
    // Ends the program as quitting does; the sandbox stays until this object goes.
    void terminate();

    TestSandbox &sandbox() { return m_sandbox; }
    KelvoraApplication &kelvora() const { return *m_kelvora; }
    // The folder the folder lists show (Documents in the sandbox).
    QString documentsPath() const;

    // The windows the user sees: one per connected window scene, oldest first.
    QList<platform::Window *> windows() const;
    // The first scene window (null when none).
    platform::Window *window() const;

    // The first shown control with this role whose accessible name is name, searched depth first
    // in the order a screen reader reads them: in the popup menus and dialogs that stand over
    // the windows, then in the scene windows (only those belonging to window, when given). A
    // control found stays valid while it is shown (a row: until its list changes).
    QAccessibleInterface *find(QAccessible::Role role, const QString &name,
                               platform::Window *window = nullptr) const;
    // The first shown control with this role and name below container (a pane, a bar, a menu).
    static QAccessibleInterface *findInside(QAccessibleInterface *container, QAccessible::Role role,
                                            const QString &name);
    // Every shown control with this role, in reading order.
    QList<QAccessibleInterface *> findAll(QAccessible::Role role,
                                          platform::Window *window = nullptr) const;
    // Waits up to timeoutMs for find() to answer.
    QAccessibleInterface *waitForControl(QAccessible::Role role, const QString &name,
                                         int timeoutMs = 5000,
                                         platform::Window *window = nullptr) const;
    // The shown controls of every window, one a line (role, name, place on screen), for the
    // message of a failed search.
    QString describe() const;
    // The control's widget (null for a control drawn inside another widget).
    static QWidget *widgetOf(QAccessibleInterface *control);

    // A click at the middle of the control, pressed into the top-level window showing it. False
    // when the control is gone or not on screen.
    bool click(QAccessibleInterface *control, Qt::MouseButton button = Qt::LeftButton);
    bool doubleClick(QAccessibleInterface *control);
    // A double-click at a point of window whose second click comes once betweenClicks has run
    // (waiting for what the first click opens, say): the events keep the times of a quick
    // double-click however long that takes, as a user's second click follows the first.
    void doubleClickAt(QWidget *window, QPoint point, const std::function<void()> &betweenClicks);
    // A click at a point of window, in its coordinates.
    void clickAt(QWidget *window, QPoint point, Qt::MouseButton button = Qt::LeftButton);
    // Opens a document of the Documents folder from the document browser a window starts on, as
    // a user does: the Kelvora place, the folders of the path, then the document (each shown by
    // its name without extension), and waits until the editor shows it. False when a step finds
    // nothing to press.
    bool openFromDocumentBrowser(const QString &relativePath, platform::Window *window = nullptr);

    // The text typed on the keyboard into the focus window, one key at a time.
    static void type(const QString &text);
    // One key (with modifiers) pressed and released in the focus window.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The widget holding the keyboard focus.
    static QWidget *focusWidget();
    // The control with the keyboard as a screen reader reads it ("role name"), or "nothing".
    static QString focusedReading();
    // Presses Tab until the control with this role and name has the keyboard; false when it is
    // not reached.
    bool tabTo(QAccessible::Role role, const QString &name);
    // Waits for the control with this role and name, presses Tab until it has the keyboard and
    // Return on it; false when it does not show or is not reached.
    bool pressWithKeys(QAccessible::Role role, const QString &name);

    // Spins the event loop until condition holds or timeoutMs passes; returns the last answer.
    static bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000);

    // The window's pixels as they are on screen once it is at rest (no pane sliding, nothing
    // fading), saved as <name>.png in the screenshots folder ($KELVORA_SCREENSHOT_DIR, else
    // journey-screenshots in the build tree).
    QImage screenshot(const QString &name, QWidget *window = nullptr) const;
    static QString screenshotFolder();
    // How many pixels of area (in the image's coordinates) stand out from the paper colour: ink,
    // rules, icons.
    static int inkPixels(const QImage &image, const QRect &area, const QColor &paper);
    // Where widget lies in its top-level window's coordinates (the screenshot's).
    static QRect placeInWindow(const QWidget *widget, const QRect &area);

private:
    // The top-level windows a search looks in, ready to be read: the popups and dialogs over
    // the scene windows, then the scene windows (window and what stands over it, when given).
    QList<QWidget *> searchedWindows(platform::Window *window) const;
    // The top-level window showing control, and the control's middle in its coordinates.
    static QWindow *windowShowing(QAccessibleInterface *control, QPoint *middle);

    class ItemViewRows;

    LoopbackDropboxServers m_dropboxServers;
    TestSandbox m_sandbox;
    std::unique_ptr<ItemViewRows> m_itemViewRows;
    std::unique_ptr<KelvoraApplication> m_kelvora;
};
