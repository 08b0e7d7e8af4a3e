#include "platform/ui/WindowAccessible.h"

#include "platform/ui/Window.h"

namespace platform {

WindowAccessible::WindowAccessible(Window *window)
    : QAccessibleWidget(window, QAccessible::Window) {}

void WindowAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(&WindowAccessible::factory);
        return true;
    }();
    Q_UNUSED(installed);
}

QAccessibleInterface *WindowAccessible::factory(const QString &className, QObject *object) {
    auto *window = qobject_cast<Window *>(object);
    if (window && className == QLatin1String(Window::staticMetaObject.className()))
        return new WindowAccessible(window);
    return nullptr;
}

QList<QAccessibleInterface *> WindowAccessible::reachable() const {
    const auto *window = static_cast<const Window *>(widget());
    QList<QAccessibleInterface *> children;
    const int count = QAccessibleWidget::childCount();
    for (int index = 0; index < count; ++index) {
        QAccessibleInterface *child = QAccessibleWidget::child(index);
        const auto *view = child ? qobject_cast<const QWidget *>(child->object()) : nullptr;
        if (child && !(view && (window->isUnderLock(view) || window->isUnderPresented(view))))
            children.append(child);
    }
    return children;
}

int WindowAccessible::childCount() const {
    return int(reachable().size());
}

QAccessibleInterface *WindowAccessible::child(int index) const {
    return reachable().value(index);
}

int WindowAccessible::indexOfChild(const QAccessibleInterface *child) const {
    return int(reachable().indexOf(const_cast<QAccessibleInterface *>(child)));
}

} // namespace platform
