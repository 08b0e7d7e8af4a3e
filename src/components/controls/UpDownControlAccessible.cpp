#include "components/controls/UpDownControlAccessible.h"

#include "components/controls/UpDownControl.h"
#include "platform/ui/AccessibleFactory.h"

UpDownControlAccessible::UpDownControlAccessible(UpDownControl *control)
    : QAccessibleWidget(control, QAccessible::SpinBox) {}

void UpDownControlAccessible::install() {
    platform::installAccessibleInterface<UpDownControl, UpDownControlAccessible>();
}

UpDownControl *UpDownControlAccessible::control() const {
    return static_cast<UpDownControl *>(widget());
}

void *UpDownControlAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString UpDownControlAccessible::text(QAccessible::Text type) const {
    // The value as the stepper shows it, with its units ("12 pt").
    if (type == QAccessible::Value)
        return control()->valueText();
    return QAccessibleWidget::text(type);
}

QStringList UpDownControlAccessible::actionNames() const {
    return QStringList{increaseAction(), decreaseAction()} + QAccessibleWidget::actionNames();
}

void UpDownControlAccessible::doAction(const QString &actionName) {
    if (actionName == increaseAction())
        control()->stepUp();
    else if (actionName == decreaseAction())
        control()->stepDown();
    else
        QAccessibleWidget::doAction(actionName);
}

QVariant UpDownControlAccessible::currentValue() const {
    return control()->value();
}

void UpDownControlAccessible::setCurrentValue(const QVariant &value) {
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    if (isNumber)
        control()->changeValue(number);
}

QVariant UpDownControlAccessible::maximumValue() const {
    return control()->maximumAllowedValue();
}

QVariant UpDownControlAccessible::minimumValue() const {
    return control()->minimumAllowedValue();
}

QVariant UpDownControlAccessible::minimumStepSize() const {
    return control()->stepValue();
}
