#include "shell/views/Button.h"

#include "platform/ui/controls/FocusRing.h"
#include "shell/views/PressIndicatorView.h"
#include "shell/views/ViewSettings.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace shell {

Button::Button(QWidget *parent)
    : QAbstractButton(parent) {
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::pressed, this, &Button::pressGrow);
    connect(this, &QAbstractButton::released, this, &Button::pressShrink);
    refreshFromDefaults();
}

Button *Button::withImage(const QImage &image, const QString &accessibilityLabel,
                          const QString &accessibilityHint, std::function<void()> action,
                          const QMarginsF &imageInsets) {
    auto *button = new Button;
    button->setImage(image);
    button->setImageInsets(imageInsets);
    button->setAccessibleName(accessibilityLabel);
    button->setAccessibleDescription(accessibilityHint);
    const QSizeF size = image.deviceIndependentSize();
    button->setGeometry(0, 0, qRound(size.width() + imageInsets.left() + imageInsets.right()),
                        qRound(size.height() + imageInsets.top() + imageInsets.bottom()));
    if (action) {
        connect(button, &QAbstractButton::clicked, button,
                [action = std::move(action)] { action(); });
    }
    return button;
}

Button *Button::withTitle(const QString &title, std::function<void()> action,
                          const QMarginsF &titleInsets) {
    auto *button = new Button;
    button->setTitleInsets(titleInsets);
    button->setGeometry(0, 0, qRound(titleInsets.left() + titleInsets.right()),
                        qRound(titleInsets.top() + titleInsets.bottom()));
    button->setText(title);
    if (action) {
        connect(button, &QAbstractButton::clicked, button,
                [action = std::move(action)] { action(); });
    }
    return button;
}

void Button::setImage(const QImage &image) {
    m_image.setSource(image);
    if (!image.isNull()) {
        m_image.tinted(m_tint);
    }
    update();
}

void Button::setImageInsets(const QMarginsF &insets) {
    m_imageInsets = insets;
    update();
}

void Button::setTitleInsets(const QMarginsF &insets) {
    m_titleInsets = insets;
    update();
}

void Button::setBrightness(double brightness) {
    m_brightness = brightness;
    refreshFromDefaults();
}

void Button::setAlpha(double alpha) {
    if (alpha != m_alpha) {
        m_alpha = alpha;
        update();
    }
}

void Button::refreshFromDefaults() {
    if (m_brightness == 0) {
        m_brightness = 1;
    }
    const QColor tint = ViewSettings::shared().ink();
    if (tint != m_tint) {
        m_tint = tint;
        if (!m_image.isNull()) {
            m_image.tinted(m_tint);
        }
        update();
    }
}

QSize Button::sizeHint() const {
    if (!m_image.isNull()) {
        const QSizeF size = m_image.source().deviceIndependentSize();
        return QSize(qRound(size.width() + m_imageInsets.left() + m_imageInsets.right()),
                     qRound(size.height() + m_imageInsets.top() + m_imageInsets.bottom()));
    }
    const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
    return QSize(qRound(text.width() + m_titleInsets.left() + m_titleInsets.right()),
                 qRound(text.height() + m_titleInsets.top() + m_titleInsets.bottom()));
}

void Button::paintEvent(QPaintEvent *) {
    if (m_alpha <= 0) {
        return;
    }
    QPainter painter(this);
    painter.setOpacity(m_alpha);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_image.isNull()) {
        const QImage &tinted = m_image.tinted(m_tint);
        const QRectF area = QRectF(rect()).marginsRemoved(m_imageInsets);
        const QSizeF size = tinted.deviceIndependentSize();
        const QPointF origin(area.center().x() - size.width() / 2,
                             area.center().y() - size.height() / 2);
        painter.drawImage(QRectF(origin, size), tinted);
    }
    if (!text().isEmpty()) {
        painter.setPen(m_tint);
        painter.setFont(font());
        painter.drawText(QRectF(rect()).marginsRemoved(m_titleInsets), Qt::AlignCenter, text());
    }
    if (hasFocus()) {
        paintFocusRing(painter);
    }
}

void Button::paintFocusRing(QPainter &painter) const {
    // Around the image where there is one (the button's touch area runs out to the bar's edge),
    // else around the button.
    QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (!m_image.isNull()) {
        const QSizeF size = m_image.source().deviceIndependentSize();
        const QPointF middle = QRectF(rect()).marginsRemoved(m_imageInsets).center();
        ring = QRectF(middle.x() - size.width() / 2 - 5, middle.y() - size.height() / 2 - 5,
                      size.width() + 10, size.height() + 10)
                   .intersected(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    platform::FocusRing::paint(painter, ring, m_tint);
}

void Button::mouseMoveEvent(QMouseEvent *event) {
    const bool wasDown = isDown();
    QAbstractButton::mouseMoveEvent(event);
    // Dragging off the button and back on fades the indicator out and in again.
    if (wasDown != isDown()) {
        if (isDown()) {
            pressGrow();
        } else {
            pressShrink();
        }
    }
}

void Button::mouseReleaseEvent(QMouseEvent *event) {
    QAbstractButton::mouseReleaseEvent(event);
    if (m_indicatorShown) {
        pressShrink();
    }
}

void Button::keyPressEvent(QKeyEvent *event) {
    // Space is the button's own; Return and Enter act as well, as they do on the desktop's
    // tool buttons.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void Button::changeEvent(QEvent *event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled() && m_indicatorShown) {
        pressShrink();
    }
}

bool Button::event(QEvent *event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        if (parentWidget()) {
            refreshFromDefaults();
        }
        break;
    case QEvent::Hide:
    case QEvent::TouchCancel:
    case QEvent::UngrabMouse:
        if (m_indicatorShown) {
            pressShrink();
        }
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void Button::pressGrow() {
    m_indicatorShown = true;
    PressIndicatorView::showOn(this);
}

void Button::pressShrink() {
    m_indicatorShown = false;
    PressIndicatorView::hideOn(this);
}

} // namespace shell
