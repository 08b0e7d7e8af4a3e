#include "platform/ui/SecondClickGuard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

namespace platform {

namespace {

constexpr char ScreenProperty[] = "platformScreen";

QWidget *topLevelShowing(const QWindow *window) {
    const QWidgetList topLevels = QApplication::topLevelWidgets();
    for (QWidget *topLevel : topLevels) {
        if (topLevel->windowHandle() == window)
            return topLevel;
    }
    return nullptr;
}

} // namespace

SecondClickGuard::SecondClickGuard(QObject *parent)
    : QObject(parent) {
    if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance()))
        application->installEventFilter(this);
}

void SecondClickGuard::markScreen(QWidget *view) {
    if (view)
        view->setProperty(ScreenProperty, true);
}

bool SecondClickGuard::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        // Judged as the window gets it, before it hands it to a widget (and gives that the
        // keyboard focus, for a press).
        if (auto *window = qobject_cast<QWindow *>(watched))
            return swallows(window, static_cast<const QMouseEvent *>(event));
        return false;
    case QEvent::Show:
        if (watched->isWidgetType())
            noteShown(static_cast<const QWidget *>(watched));
        return false;
    default:
        return false;
    }
}

bool SecondClickGuard::swallows(QWindow *window, const QMouseEvent *event) {
    const Qt::MouseButton button = event->button();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (!event->flags().testFlag(Qt::MouseEventCreatedDoubleClick)) {
            m_firstPress = spotAt(window, event->position().toPoint());
            m_firstButton = button;
            m_screenAppeared = false;
            m_swallowed &= ~button;
            return false;
        }
        // The second press of a double-click: the double-click follows it at once.
        if (!whereTheFirstWas(window, event))
            m_swallowed |= button;
        return m_swallowed.testFlag(button);
    case QEvent::MouseButtonDblClick:
        return m_swallowed.testFlag(button);
    case QEvent::MouseButtonRelease:
        if (!m_swallowed.testFlag(button))
            return false;
        m_swallowed &= ~button;
        return true;
    case QEvent::MouseMove:
        return (event->buttons() & m_swallowed) != Qt::NoButton;
    default:
        return false;
    }
}

bool SecondClickGuard::whereTheFirstWas(QWindow *window, const QMouseEvent *event) const {
    const Spot now = spotAt(window, event->position().toPoint());
    // A window that shows none of this application's widgets is not for this guard to judge.
    if (!now.topLevel)
        return true;
    return !m_screenAppeared && event->button() == m_firstButton &&
           now.widget == m_firstPress.widget && now.row == m_firstPress.row;
}

void SecondClickGuard::noteShown(const QWidget *widget) {
    if (m_firstPress.topLevel && widget->window() == m_firstPress.topLevel &&
        widget->property(ScreenProperty).toBool())
        m_screenAppeared = true;
}

SecondClickGuard::Spot SecondClickGuard::spotAt(QWindow *window, QPoint point) {
    // The widget the window hands a press at point to.
    QWidget *topLevel = topLevelShowing(window);
    if (!topLevel)
        return {};
    QWidget *widget = topLevel->childAt(point);
    if (!widget)
        widget = topLevel;
    Spot spot{topLevel, widget, {}};
    // A list's rows are drawn on its viewport: the row under the mouse is the control there.
    auto *list = qobject_cast<QAbstractItemView *>(widget->parentWidget());
    if (list && list->viewport() == widget)
        spot.row = list->indexAt(widget->mapFrom(topLevel, point));
    return spot;
}

} // namespace platform
