#pragma once

#include "platform/ui/ConcealedAccessible.h"

#include <QAccessible>

namespace platform {

// Makes every Widget (of that very class, not its subclasses) answer a screen reader through
// Interface, made from the widget, except where a lock keeps it out of reach (see
// ConcealedAccessible). Once per process is enough; later calls do nothing.
template <typename Widget, typename Interface>
void installAccessibleInterface() {
    static const bool installed = [] {
        QAccessible::installFactory(
            [](const QString &className, QObject *object) -> QAccessibleInterface * {
                auto *widget = qobject_cast<Widget *>(object);
                if (widget && className == QLatin1String(Widget::staticMetaObject.className()))
                    return new Interface(widget);
                return nullptr;
            });
        ConcealedAccessible::takePrecedence();
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace platform
