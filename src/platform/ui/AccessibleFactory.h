#pragma once

#include "platform/ui/ConcealedAccessible.h"

#include <QAccessible>

namespace platform {

// Makes every Widget answer a screen reader through Interface, made from the widget, except where
// a lock keeps it out of reach (see ConcealedAccessible). A subclass of Widget answers through it
// too unless an interface answers for the subclass itself: Qt asks for each class of the chain,
// the object's own first. Once per process is enough; later calls do nothing.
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
