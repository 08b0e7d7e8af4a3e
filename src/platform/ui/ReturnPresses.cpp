#include "platform/ui/ReturnPresses.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>

namespace platform {

void ReturnPresses::install(QAbstractButton *button) {
    static ReturnPresses *const filter = new ReturnPresses(QCoreApplication::instance());
    if (button)
        button->installEventFilter(filter);
}

bool ReturnPresses::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool returnKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!returnKey || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    static_cast<QAbstractButton *>(watched)->click();
    return true;
}

} // namespace platform
