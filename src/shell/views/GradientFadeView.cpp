#include "shell/views/GradientFadeView.h"

#include "shell/views/ViewSettings.h"

#include <QLinearGradient>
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
    QColor clear = colour;
    clear.setAlpha(0);
    const QPointF solidEdge = m_flipped ? QPointF(0, height()) : QPointF(0, 0);
    const QPointF clearEdge = m_flipped ? QPointF(0, 0) : QPointF(0, height());
    QLinearGradient fade(solidEdge, clearEdge);
    fade.setColorAt(0, colour);
    fade.setColorAt(0.1, colour);
    fade.setColorAt(1, clear);
    QPainter painter(this);
    painter.fillRect(rect(), fade);
}

} // namespace shell
