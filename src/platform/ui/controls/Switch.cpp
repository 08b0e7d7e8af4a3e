#include "platform/ui/controls/Switch.h"

#include "platform/ui/controls/FocusRing.h"

#include <QKeyEvent>
#include <QPainter>

namespace platform {

Switch::Switch(QWidget *parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    setFixedSize(Width, Height);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // A click, Space and a screen reader's toggle all flip it through setChecked.
    connect(this, &QAbstractButton::toggled, this, &Switch::valueChanged);
}

void Switch::setOn(bool on) {
    const QSignalBlocker blocker(this);
    setChecked(on);
}

void Switch::setOnTintColor(const QColor &color) {
    m_onTint = color;
    update();
}

void Switch::keyPressEvent(QKeyEvent *event) {
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (returnKey && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    // Up and Down are the row's or list's the switch stands in, not a step through the buttons.
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        event->ignore();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void Switch::paintEvent(QPaintEvent *event) {
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    QColor trackColor = isChecked() ? m_onTint : palette().color(QPalette::Mid);
    if (!isEnabled())
        trackColor.setAlphaF(0.4f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, radius, radius);
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus())
        FocusRing::paint(painter, track, palette().color(QPalette::Highlight), radius);
}

} // namespace platform
