#include "platform/ui/WrappingLabel.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The text as the layout takes it: a line break of the text ends a line there.
QString layoutText(const QString &text) {
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return shown;
}

} // namespace

WrappingLabel::WrappingLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

qreal WrappingLabel::layOut(QTextLayout *layout, qreal textWidth) const {
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    qreal height = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(std::max<qreal>(textWidth, 1));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout->endLayout();
    return height;
}

int WrappingLabel::verticalMargins() const {
    const QMargins margins = contentsMargins();
    return margins.top() + margins.bottom() + 2 * margin();
}

int WrappingLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const int textWidth = width - margins.left() - margins.right() - 2 * margin();
    QTextLayout layout(layoutText(text()), font(), const_cast<WrappingLabel *>(this));
    return int(std::ceil(layOut(&layout, textWidth))) + verticalMargins();
}

QSize WrappingLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    const int oneLine =
        fontMetrics().horizontalAdvance(layoutText(text())) + 2 * fontMetrics().averageCharWidth();
    const int width = oneLine + margins.left() + margins.right() + 2 * margin();
    return {width, heightForWidth(width)};
}

QSize WrappingLabel::minimumSizeHint() const {
    const QMargins margins = contentsMargins();
    return {4 * fontMetrics().averageCharWidth() + margins.left() + margins.right() + 2 * margin(),
            fontMetrics().height() + verticalMargins()};
}

void WrappingLabel::paintEvent(QPaintEvent *event) {
    Q_UNUSED(event);
    const QRect area =
        contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    QTextLayout layout(layoutText(text()), font(), this);
    const qreal height = layOut(&layout, area.width());
    qreal top = area.top();
    if (alignment() & Qt::AlignVCenter)
        top += std::max<qreal>(0, (area.height() - height) / 2);
    else if (alignment() & Qt::AlignBottom)
        top += std::max<qreal>(0, area.height() - height);
    QPainter painter(this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    layout.draw(&painter, QPointF(area.left(), top));
}

} // namespace platform
