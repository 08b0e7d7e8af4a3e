#include "shell/views/PressIndicatorView.h"

#include "shell/views/Button.h"
#include "shell/views/ViewAnimation.h"
#include "shell/views/ViewSettings.h"

#include <QPainter>

namespace shell {

PressIndicatorView::PressIndicatorView(QWidget *parent)
    : QWidget(parent)
    , m_image(InterfaceImages::image(QStringLiteral("pressIndicator.png"))) {
    setProperty("tag", tag);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    refreshFromDefaults();
    resize(m_image.source().deviceIndependentSize().toSize());
}

PressIndicatorView *PressIndicatorView::find(const QWidget *inWindowOf) {
    QWidget *window = inWindowOf ? inWindowOf->window() : nullptr;
    if (!window || window == inWindowOf) {
        return nullptr;
    }
    const auto all = window->findChildren<PressIndicatorView *>();
    for (PressIndicatorView *each : all) {
        if (each->property("tag").toInt() == tag) {
            return each;
        }
    }
    return nullptr;
}

void PressIndicatorView::showOn(const QWidget *button) {
    QWidget *window = button ? button->window() : nullptr;
    if (!window || window == button) {
        return;
    }
    PressIndicatorView *indicator = find(button);
    if (!indicator) {
        indicator = new PressIndicatorView(window);
        indicator->setAlpha(0);
        indicator->show();
    }
    QRectF area = button->rect();
    if (const auto *shellButton = qobject_cast<const Button *>(button)) {
        area = area.marginsRemoved(shellButton->imageInsets());
    }
    const QPoint centre = button->mapTo(window, area.center().toPoint());
    indicator->move(centre - QPoint(indicator->width() / 2, indicator->height() / 2));
    indicator->raise();
    ViewAnimation::animate(indicator, "alpha", 1.0, 100);
}

void PressIndicatorView::hideOn(const QWidget *button) {
    if (PressIndicatorView *indicator = find(button)) {
        ViewAnimation::animate(indicator, "alpha", 0.0, 100);
    }
}

void PressIndicatorView::setAlpha(double alpha) {
    if (alpha != m_alpha) {
        m_alpha = alpha;
        update();
    }
}

void PressIndicatorView::refreshFromDefaults() {
    const QColor tint = ViewSettings::shared().inkByPercent(0.5);
    if (tint != m_lastTint) {
        m_lastTint = tint;
        m_image.tinted(tint);
        update();
    }
}

void PressIndicatorView::paintEvent(QPaintEvent *) {
    if (m_alpha <= 0) {
        return;
    }
    QPainter painter(this);
    painter.setOpacity(m_alpha);
    painter.drawImage(QRectF(rect()), m_image.tinted(m_lastTint));
}

} // namespace shell
