#include "platform/ui/keyboard/KeyboardTracker.h"

#include <QGuiApplication>
#include <QInputMethod>

namespace platform {

KeyboardTracker::KeyboardTracker(QObject *parent)
    : QObject(parent) {
    QInputMethod *input = QGuiApplication::inputMethod();
    connect(input, &QInputMethod::visibleChanged, this, &KeyboardTracker::update);
    connect(input, &QInputMethod::keyboardRectangleChanged, this, &KeyboardTracker::update);
    m_visible = input->isVisible() && !input->keyboardRectangle().isEmpty();
    m_frame = m_visible ? input->keyboardRectangle() : QRectF();
}

double KeyboardTracker::coveredHeight(const QRectF &area, const QRectF &frame) {
    const QRectF overlap = area.intersected(frame);
    return overlap.isEmpty() ? 0 : overlap.height();
}

void KeyboardTracker::update() {
    QInputMethod *input = QGuiApplication::inputMethod();
    const QRectF rect = input->keyboardRectangle();
    const bool visible = input->isVisible() && !rect.isEmpty();
    if (visible == m_visible && (!visible || rect == m_frame)) {
        return;
    }
    KeyboardEvent event;
    event.beginFrame = m_frame;
    event.endFrame = visible ? rect : QRectF();
    m_visible = visible;
    m_frame = event.endFrame;
    if (visible) {
        Q_EMIT keyboardWillShow(event);
    } else {
        Q_EMIT keyboardWillHide(event);
    }
}

} // namespace platform
