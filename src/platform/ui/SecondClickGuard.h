#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>

class QMouseEvent;
class QWidget;
class QWindow;

namespace platform {

// The second click of a double-click acts only where the first one did. Qt turns a second press
// soon after the first, at the same place, into a double-click, and hands it (in place of that
// press, which widgets never get) to whatever lies under the mouse by then: when the first click
// has put another screen there (a row or button that opens one, Back), the second would press a
// control the user has not yet seen, and choose something on it.
//
// So the second click goes nowhere (its press, double-click, moves with the button held and
// release; no widget takes the keyboard focus from it) unless it lands on the widget the first
// press landed on, on the same row of it where it is a list, and no screen (a controller's view,
// see markScreen) has appeared in that window since. A double-click on one control keeps its
// meaning: a document row opens on it, a word of the text is selected.
//
// Only what comes through a window, as the user's mouse does, is judged: events sent straight to
// a widget pass as they are.
class SecondClickGuard : public QObject {
public:
    // Watches every event of the application (once it is a QApplication).
    explicit SecondClickGuard(QObject *parent = nullptr);

    // Makes view count as a screen: it showing in a window is a screen appearing there.
    static void markScreen(QWidget *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether the mouse event that window got is to go nowhere.
    bool swallows(QWindow *window, const QMouseEvent *event);
    bool whereTheFirstWas(QWindow *window, const QMouseEvent *event) const;
    void noteShown(const QWidget *widget);

    // What a press at a point of a window lands on: the window's widget, the widget it hands the
    // press to, and in a list the row there.
    struct Spot {
        QPointer<QWidget> topLevel;
        QPointer<QWidget> widget;
        QPersistentModelIndex row;
    };
    static Spot spotAt(QWindow *window, QPoint point);

    // The last press that began a click.
    Spot m_firstPress;
    Qt::MouseButton m_firstButton = Qt::NoButton;
    bool m_screenAppeared = false;
    // The buttons whose click goes nowhere until they are released.
    Qt::MouseButtons m_swallowed;
};

} // namespace platform
