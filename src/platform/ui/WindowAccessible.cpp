#include "platform/ui/WindowAccessible.h"

#include "platform/ui/AccessibleFactory.h"
#include "platform/ui/Window.h"

namespace platform {

WindowAccessible::WindowAccessible(Window *window)
    : QAccessibleWidget(window, QAccessible::Window) {}

void WindowAccessible::install() {
    installAccessibleInterface<Window, WindowAccessible>();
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
