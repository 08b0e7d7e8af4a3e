#include "platform/ui/gestures/GestureRecognizer.h"

#include <QLineF>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

// Touch input arrives as touch events where the widget accepts them and as mouse events
// synthesized from the touches where it does not, never both: both paths are followed.

} // namespace

GestureRecognizer::GestureRecognizer(QWidget *widget, QObject *parent)
    : QObject(parent ? parent : widget)
    , m_widget(widget) {
    Q_ASSERT(widget);
    widget->setAttribute(Qt::WA_AcceptTouchEvents);
    widget->installEventFilter(this);
}

void GestureRecognizer::begin(const QPointF &position, int touchCount) {
    m_active = true;
    m_start = position;
    m_last = position;
    m_maxTravel = 0;
    m_touchCount = touchCount;
    m_clock.start();
}

void GestureRecognizer::move(const QPointF &position, int touchCount) {
    if (!m_active) {
        return;
    }
    m_last = position;
    m_touchCount = std::max(m_touchCount, touchCount);
    m_maxTravel = std::max(m_maxTravel, QLineF(m_start, position).length());
}

void GestureRecognizer::end(const QPointF &position) {
    if (!m_active) {
        return;
    }
    move(position, m_touchCount);
    m_active = false;
    const auto kind =
        GestureClassifier::classify(m_start, m_last, m_maxTravel, m_clock.elapsed(), m_limits);
    switch (kind) {
    case GestureClassifier::Kind::Tap:
        Q_EMIT tapped(m_start, m_touchCount);
        break;
    case GestureClassifier::Kind::SwipeLeft:
        if (m_touchCount == 1) {
            Q_EMIT swipedLeft();
        }
        break;
    case GestureClassifier::Kind::SwipeRight:
        if (m_touchCount == 1) {
            Q_EMIT swipedRight();
        }
        break;
    case GestureClassifier::Kind::None:
        break;
    }
}

bool GestureRecognizer::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_widget) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            begin(mouse->position(), 1);
        }
        break;
    }
    case QEvent::MouseMove: {
        move(static_cast<QMouseEvent *>(event)->position(), 1);
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            end(mouse->position());
        }
        break;
    }
    case QEvent::TouchBegin: {
        auto *touch = static_cast<QTouchEvent *>(event);
        if (!touch->points().isEmpty()) {
            begin(touch->points().first().position(), int(touch->points().size()));
        }
        break;
    }
    case QEvent::TouchUpdate: {
        auto *touch = static_cast<QTouchEvent *>(event);
        // The gesture's position follows the first finger; extra fingers only count.
        if (!touch->points().isEmpty()) {
            move(touch->points().first().position(), int(touch->points().size()));
        }
        break;
    }
    case QEvent::TouchEnd: {
        auto *touch = static_cast<QTouchEvent *>(event);
        end(touch->points().isEmpty() ? m_last : touch->points().first().position());
        break;
    }
    case QEvent::TouchCancel:
        m_active = false;
        break;
    default:
        break;
    }
    return false;
}

} // namespace platform
