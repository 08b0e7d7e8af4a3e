#pragma once

#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QWidget>

namespace platform {

class WindowScene;

// A top-level window showing one root view controller. Controllers presented over the root and
// overlays (launch covers) are stacked above the root's view in that order; swapping the root
// keeps them where they are, so a lock screen stays above whatever root comes next.
class Window : public QWidget {
    Q_OBJECT

public:
    // The narrowest window that counts as filling the screen.
    static constexpr int FullScreenMinimumWidth = 768;

    explicit Window(QWidget *parent = nullptr);
    ~Window() override;

    ViewController *rootViewController() const { return m_root; }
    void setRootViewController(ViewController *controller);

    // Swaps the root under a snapshot of the window as it looks now, then dissolves the snapshot
    // over duration seconds after delay seconds.
    void transitionToRootViewController(ViewController *controller, double delay, double duration);

    void makeKeyAndVisible();

    // The window is wide enough to show the folder list and the editor side by side.
    bool fillsScreen() const;
    // A view counts as filling when it is in no window.
    static bool viewFillsScreen(const QWidget *view);

    // The scene the window belongs to (null when none); a scene has one window.
    WindowScene *windowScene() const;
    void setWindowScene(WindowScene *scene);

    // A picture of the window's current contents, as a view ready to be placed over another.
    QWidget *snapshotView();

    // Lays view over everything else in the window until it is deleted.
    void addOverlay(QWidget *view);

    // The Window that shows view, if any.
    static Window *windowOf(const QWidget *view);

    QList<ViewController *> presentedControllers() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class ViewController;
    void attachPresented(ViewController *controller);
    void detachPresented(ViewController *controller);
    void restack();
    void layOut(QWidget *view);

    QPointer<ViewController> m_root;
    QList<QPointer<ViewController>> m_presented;
    QList<QPointer<QWidget>> m_overlays;
    QPointer<WindowScene> m_scene;
};

} // namespace platform
