#include "shell/views/Bar.h"

#include "shell/views/Button.h"
#include "shell/views/ViewSettings.h"

#include <QPainter>
#include <QResizeEvent>

namespace shell {

namespace {

QWidget *makeDivider(QWidget *parent) {
    auto *divider = new QWidget(parent);
    divider->setAttribute(Qt::WA_TransparentForMouseEvents);
    divider->setAutoFillBackground(true);
    divider->hide();
    return divider;
}

} // namespace

Bar::Bar(QWidget *parent)
    : QWidget(parent)
    , m_topDivider(makeDivider(this))
    , m_bottomDivider(makeDivider(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    refreshFromDefaults();
}

void Bar::setPadding(const QMarginsF &padding) {
    if (padding != m_padding) {
        m_padding = padding;
        layoutNow();
    }
}

QSizeF Bar::sizeThatFits(const QSizeF &size) const {
    return QSizeF(size.width(), BarLayout::barHeight(ViewSettings::shared().leading()));
}

void Bar::refreshFromDefaults() {
    QPalette palette = m_topDivider->palette();
    palette.setColor(QPalette::Window, ViewSettings::shared().inkByPercent(0.8));
    m_topDivider->setPalette(palette);
    m_bottomDivider->setPalette(palette);
    const QSizeF fitting = sizeThatFits(size());
    resize(width(), int(fitting.height()));
    layoutNow();
    update();
}

void Bar::layoutNow() {
    const QRectF bounds = rect();
    m_topDivider->setGeometry(BarLayout::topDivider(bounds, m_padding).toRect());
    m_bottomDivider->setGeometry(BarLayout::bottomDivider(bounds, m_padding).toRect());
    layoutContent();
    m_topDivider->raise();
    m_bottomDivider->raise();
}

void Bar::replaceEdgeButton(EdgeButton &slot, Button *button) {
    if (slot.button == button) {
        return;
    }
    if (Button *old = slot.button) {
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    slot.button = button;
    if (!button) {
        layoutNow();
        return;
    }
    slot.original = {double(button->width()), button->imageInsets()};
    layoutNow();
    button->setParent(this);
    button->show();
}

void Bar::applyEdgeButtons(const BarLayout::EdgeButtons &placed, EdgeButton &left,
                           EdgeButton &right) {
    if (left.button && placed.left) {
        left.button->setGeometry(placed.left->frame.toRect());
        left.button->setImageInsets(placed.left->imageInsets);
    }
    if (right.button && placed.right) {
        right.button->setGeometry(placed.right->frame.toRect());
        right.button->setImageInsets(placed.right->imageInsets);
    }
}

void Bar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutNow();
}

void Bar::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    const QWidget *pane = parentWidget();
    const QColor background = pane && pane->autoFillBackground()
                                  ? pane->palette().color(QPalette::Window)
                                  : ViewSettings::shared().paper();
    painter.fillRect(event->rect(), background);
}

} // namespace shell
