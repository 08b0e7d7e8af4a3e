#include "platform/ui/scroll/ScrollModel.h"

#include "platform/ui/Animation.h"

#include <QRectF>
#include <QVariantAnimation>

#include <algorithm>

namespace platform {

ScrollModel::ScrollModel(QObject *parent)
    : QObject(parent) {}

ScrollModel::~ScrollModel() {
    if (m_animation) {
        m_animation->disconnect(this);
        delete m_animation;
    }
}

int ScrollModel::animationDurationMs() {
    return Animation::animationsEnabled() ? 300 : 0;
}

void ScrollModel::setContentOffset(const QPointF &offset) {
    if (offset == m_offset) {
        return;
    }
    m_offset = offset;
    Q_EMIT contentOffsetChanged(m_offset);
    if (m_delegate) {
        m_delegate->scrollViewDidScroll(this);
    }
}

void ScrollModel::setContentOffset(const QPointF &offset, bool animated) {
    if (m_delegate) {
        m_delegate->scrollViewWillBeginScrollingAnimation(this);
    }
    if (m_animation) {
        m_animation->disconnect(this);
        m_animation->stop();
        m_animation->deleteLater();
        m_animation = nullptr;
    }
    const int duration = animationDurationMs();
    if (!animated || duration == 0 || offset == m_offset) {
        setContentOffset(offset);
        // An unanimated scroll has ended as soon as it is made.
        if (m_delegate) {
            m_delegate->scrollViewDidEndScrollingAnimation(this);
        }
        return;
    }
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(m_offset);
    m_animation->setEndValue(offset);
    m_animation->setDuration(duration);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setContentOffset(value.toPointF()); });
    connect(m_animation, &QVariantAnimation::finished, this, &ScrollModel::finishAnimation);
    m_animation->start();
}

void ScrollModel::finishAnimation() {
    if (!m_animation) {
        return;
    }
    m_animation->deleteLater();
    m_animation = nullptr;
    if (m_delegate) {
        m_delegate->scrollViewDidEndScrollingAnimation(this);
    }
}

void ScrollModel::scrollRectToVisible(const QRectF &rect, bool animated) {
    const double top = m_offset.y() + m_inset.top();
    const double bottom = m_offset.y() + m_viewport.height() - m_inset.bottom();
    double y = 0;
    if (rect.top() < top) {
        y = rect.top() - m_inset.top();
    } else if (rect.bottom() > bottom) {
        y = rect.bottom() - m_viewport.height() + m_inset.bottom();
    } else {
        // In sight already: the offset stays where it is, also beyond either end.
        return;
    }
    setContentOffset(QPointF(m_offset.x(), clampedOffsetY(y)), animated);
}

void ScrollModel::setContentSize(const QSizeF &size) {
    if (size != m_contentSize) {
        m_contentSize = size;
        Q_EMIT geometryChanged();
    }
}

void ScrollModel::setContentInset(const QMarginsF &inset) {
    if (inset != m_inset) {
        m_inset = inset;
        Q_EMIT geometryChanged();
    }
}

void ScrollModel::setViewportSize(const QSizeF &size) {
    if (size != m_viewport) {
        m_viewport = size;
        Q_EMIT geometryChanged();
    }
}

double ScrollModel::minimumOffsetY() const {
    return -m_inset.top();
}

double ScrollModel::maximumOffsetY() const {
    const double end = m_contentSize.height() + m_inset.bottom() - m_viewport.height();
    return std::max(minimumOffsetY(), end);
}

double ScrollModel::clampedOffsetY(double y) const {
    return std::clamp(y, minimumOffsetY(), maximumOffsetY());
}

void ScrollModel::beginTracking() {
    stopMotion();
    m_tracking = true;
}

void ScrollModel::dragBy(double dy) {
    if (!m_tracking) {
        return;
    }
    if (!m_dragging) {
        m_dragging = true;
        if (m_delegate) {
            m_delegate->scrollViewWillBeginDragging(this);
        }
    }
    const double target = m_offset.y() + dy;
    const bool canBounce =
        m_bounces && (m_alwaysBounceVertical || maximumOffsetY() > minimumOffsetY());
    // Beyond either end a drag moves at half speed, and not at all without bouncing.
    double y = target;
    if (target < minimumOffsetY() || target > maximumOffsetY()) {
        y = canBounce ? m_offset.y() + dy / 2 : clampedOffsetY(target);
    }
    setContentOffset(QPointF(m_offset.x(), y));
}

void ScrollModel::endTracking() {
    const bool wasDragging = m_dragging;
    m_tracking = false;
    m_dragging = false;
    if (wasDragging && m_delegate) {
        m_delegate->scrollViewDidEndDragging(this, false);
    }
    const double settled = clampedOffsetY(m_offset.y());
    if (settled != m_offset.y()) {
        setContentOffset(QPointF(m_offset.x(), settled));
    }
}

void ScrollModel::stopMotion() {
    if (m_animation) {
        m_animation->disconnect(this);
        m_animation->stop();
        m_animation->deleteLater();
        m_animation = nullptr;
        if (m_delegate) {
            m_delegate->scrollViewDidEndScrollingAnimation(this);
        }
    }
}

} // namespace platform
