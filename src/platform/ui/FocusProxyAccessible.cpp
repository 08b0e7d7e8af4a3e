#include "platform/ui/FocusProxyAccessible.h"

#include "platform/ui/ConcealedAccessible.h"

#include <QApplication>
#include <QWidget>

namespace platform {

namespace {

// Asked last, for the plain view class, once no interface answered for the view's own classes.
QAccessibleInterface *plainViewWithFocusProxy(const QString &className, QObject *object) {
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget || className != QLatin1String("QWidget") || widget->isWindow() ||
        !widget->focusProxy())
        return nullptr;
    return new FocusProxyAccessible(widget);
}

} // namespace

FocusProxyAccessible::FocusProxyAccessible(QWidget *widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role) {}

void FocusProxyAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(&plainViewWithFocusProxy);
        ConcealedAccessible::takePrecedence();
        return true;
    }();
    Q_UNUSED(installed);
}

QAccessible::State FocusProxyAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    if (state.focused && QApplication::focusWidget() != widget())
        state.focused = false;
    return state;
}

} // namespace platform
