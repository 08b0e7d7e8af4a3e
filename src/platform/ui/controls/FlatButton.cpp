#include "platform/ui/controls/FlatButton.h"

#include "platform/ui/controls/FocusRing.h"

#include <QPainter>

namespace platform {

FlatButton::FlatButton(const QString &title, QWidget *parent)
    : QPushButton(title, parent) {
    setFlat(true);
}

void FlatButton::paintEvent(QPaintEvent *event) {
    QPushButton::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    FocusRing::paint(painter, QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5),
                     palette().color(QPalette::ButtonText));
}

} // namespace platform
