#include "platform/ui/controls/FieldButtons.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>

namespace platform {

namespace FieldButtons {

void enableClearButton(QLineEdit *field) {
    field->setClearButtonEnabled(true);
    // The toolkit's clear action, known by its object name.
    auto *clear = field->findChild<QAction *>(QStringLiteral("_q_qlineeditclearaction"),
                                              Qt::FindDirectChildrenOnly);
    if (!clear)
        return;
    clear->setText(QCoreApplication::translate("FieldButtons", "Clear"));
    clear->setToolTip(QCoreApplication::translate("FieldButtons", "Empties the field"));
}

} // namespace FieldButtons

} // namespace platform
