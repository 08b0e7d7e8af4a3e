#include "settings/kit/IFTextViewTableView.h"

#include <QApplication>
#include <QMouseEvent>

IFTextViewTableView::IFTextViewTableView(Style style, QWidget *parent)
    : platform::TableView(style, parent) {
    viewport()->installEventFilter(this);
    widget()->installEventFilter(this);
}

QWidget *IFTextViewTableView::safeHitTest(const QPoint &point) const {
    const QPoint inContent = widget()->mapFrom(this, point);
    return widget()->childAt(inContent);
}

bool IFTextViewTableView::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        QWidget *hit = safeHitTest(mapFromGlobal(mouse->globalPosition().toPoint()));
        QWidget *focused = QApplication::focusWidget();
        if (hit && focused && hit == focused && !m_trackedFirstResponder) {
            m_trackedFirstResponder = hit;
            return forward(mouse, false);
        }
        break;
    }
    case QEvent::MouseMove:
        if (m_trackedFirstResponder && !m_handledEvent)
            return forward(static_cast<QMouseEvent *>(event), false);
        break;
    case QEvent::MouseButtonRelease:
        if (m_trackedFirstResponder && !m_handledEvent)
            return forward(static_cast<QMouseEvent *>(event), true);
        break;
    default:
        break;
    }
    return platform::TableView::eventFilter(watched, event);
}

bool IFTextViewTableView::forward(QMouseEvent *event, bool ends) {
    QWidget *target = m_trackedFirstResponder;
    m_handledEvent = true;
    const QPointF local = target->mapFromGlobal(event->globalPosition());
    QMouseEvent copy(event->type(), local, event->scenePosition(), event->globalPosition(),
                     event->button(), event->buttons(), event->modifiers());
    QApplication::sendEvent(target, &copy);
    m_handledEvent = false;
    if (ends)
        m_trackedFirstResponder = nullptr;
    return true;
}
