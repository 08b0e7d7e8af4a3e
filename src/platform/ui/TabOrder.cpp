#include "platform/ui/TabOrder.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace TabOrder {

bool takesTabFocus(const QWidget *widget) {
    return widget && widget->isVisible() && widget->isEnabled() && !widget->focusProxy() &&
           (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

QList<QWidget *> inFocusChain(QWidget *container) {
    QList<QWidget *> order;
    if (!container)
        return order;
    QWidget *start = container->window();
    for (QWidget *each = start->nextInFocusChain(); each && each != start;
         each = each->nextInFocusChain()) {
        if (container->isAncestorOf(each) && takesTabFocus(each))
            order.append(each);
    }
    return order;
}

QList<QWidget *> leftToRight(QWidget *container) {
    QList<QWidget *> order = inFocusChain(container);
    std::stable_sort(order.begin(), order.end(), [container](QWidget *one, QWidget *other) {
        const QPoint a = one->mapTo(container, QPoint(0, 0));
        const QPoint b = other->mapTo(container, QPoint(0, 0));
        return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y();
    });
    return order;
}

bool moveFocus(const QList<QWidget *> &order, bool next) {
    if (order.isEmpty())
        return false;
    // The control holding the focus, or else the innermost one holding it inside (a field of a
    // row, say).
    QWidget *focused = QApplication::focusWidget();
    qsizetype at = focused ? order.indexOf(focused) : -1;
    if (at < 0 && focused) {
        for (qsizetype index = 0; index < order.size(); ++index) {
            if (order[index]->isAncestorOf(focused) &&
                (at < 0 || order[at]->isAncestorOf(order[index])))
                at = index;
        }
    }
    const qsizetype count = order.size();
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    order[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace TabOrder

} // namespace platform
