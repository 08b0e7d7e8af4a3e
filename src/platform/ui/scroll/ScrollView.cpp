#include "platform/ui/scroll/ScrollView.h"

#include <QMouseEvent>
#include <QResizeEvent>
#include <QTouchEvent>
#include <QWheelEvent>

namespace platform {

ScrollView::ScrollView(QWidget *parent)
    : QWidget(parent)
    , m_model(new ScrollModel(this)) {
    setAttribute(Qt::WA_AcceptTouchEvents);
    m_wheelEnd.setSingleShot(true);
    m_wheelEnd.setInterval(150);
    connect(&m_wheelEnd, &QTimer::timeout, m_model, &ScrollModel::endTracking);
    connect(m_model, &ScrollModel::contentOffsetChanged, this, &ScrollView::placeDocument);
    connect(m_model, &ScrollModel::geometryChanged, this, &ScrollView::placeDocument);
}

ScrollView::~ScrollView() {
    m_model->setDelegate(nullptr);
}

void ScrollView::setDocumentWidget(QWidget *widget) {
    if (m_document == widget) {
        return;
    }
    if (m_document) {
        m_document->removeEventFilter(this);
        delete m_document;
    }
    m_document = widget;
    if (widget) {
        widget->setParent(this);
        widget->installEventFilter(this);
        m_model->setContentSize(QSizeF(width(), widget->height()));
        widget->show();
    }
    placeDocument();
}

void ScrollView::placeDocument() {
    if (!m_document) {
        return;
    }
    const QPointF offset = m_model->contentOffset();
    m_document->move(qRound(-offset.x()), qRound(-offset.y()));
}

void ScrollView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_model->setViewportSize(event->size());
    if (m_document && m_document->width() != width()) {
        m_document->resize(width(), m_document->height());
    }
}

bool ScrollView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_document && event->type() == QEvent::Resize) {
        m_model->setContentSize(QSizeF(width(), m_document->height()));
    }
    return QWidget::eventFilter(watched, event);
}

void ScrollView::wheelEvent(QWheelEvent *event) {
    double dy = 0;
    if (!event->pixelDelta().isNull()) {
        dy = -event->pixelDelta().y();
    } else {
        dy = -event->angleDelta().y() / 120.0 * wheelStep;
    }
    if (dy == 0) {
        event->ignore();
        return;
    }
    // A wheel turn is a short drag: the scroll indicators and coupled views treat it as one.
    if (!m_model->isTracking()) {
        m_model->beginTracking();
    }
    const double y = m_model->clampedOffsetY(m_model->contentOffset().y() + dy);
    m_model->dragBy(y - m_model->contentOffset().y());
    m_wheelEnd.start();
    event->accept();
}

void ScrollView::dragTo(double y) {
    m_model->dragBy(m_lastDragY - y);
    m_lastDragY = y;
}

void ScrollView::mousePressEvent(QMouseEvent *event) {
    if (!m_mouseDragScrolls || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_lastDragY = event->position().y();
    m_model->beginTracking();
    event->accept();
}

void ScrollView::mouseMoveEvent(QMouseEvent *event) {
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    dragTo(event->position().y());
    event->accept();
}

void ScrollView::mouseReleaseEvent(QMouseEvent *event) {
    if (!m_dragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    m_model->endTracking();
    event->accept();
}

bool ScrollView::event(QEvent *event) {
    switch (event->type()) {
    case QEvent::TouchBegin: {
        // Every touch sequence is taken (so none turns into mouse events); one finger drags.
        auto *touch = static_cast<QTouchEvent *>(event);
        if (touch->points().size() == 1) {
            m_dragging = true;
            m_lastDragY = touch->points().first().position().y();
            m_model->beginTracking();
        }
        event->accept();
        return true;
    }
    case QEvent::TouchUpdate: {
        auto *touch = static_cast<QTouchEvent *>(event);
        if (m_dragging && !touch->points().isEmpty()) {
            dragTo(touch->points().first().position().y());
        }
        event->accept();
        return true;
    }
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        if (m_dragging) {
            m_dragging = false;
            m_model->endTracking();
        }
        event->accept();
        return true;
    default:
        break;
    }
    return QWidget::event(event);
}

} // namespace platform
