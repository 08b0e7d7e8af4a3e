#include "shell/views/GradientFadeView.h"

#include "shell/views/ViewSettings.h"

#include "shell/drawing/Drawing.h"

#include <QPainter>

namespace shell {

GradientFadeView::GradientFadeView(QWidget *parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void GradientFadeView::paintEvent(QPaintEvent *) {
    const QWidget *pane = parentWidget();
    const QColor colour = pane && pane->autoFillBackground()
                              ? pane->palette().color(QPalette::Window)
                              : ViewSettings::shared().paper();
    QPainter painter(this);
    DrawFadeFunction(&painter, colour, QRectF(rect()), m_flipped ? 1.571 : -1.571);
}

} // namespace shell
