#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class UpDownControl;

// What a screen reader sees of a stepper: a spin button named for what it sets, whose value is
// read and set through the value interface (a value set there counts as the user's step) and
// stepped by its increase and decrease actions. Its minus and plus buttons stay its children.
class UpDownControlAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit UpDownControlAccessible(UpDownControl *control);

    // Makes every stepper answer with this interface; once per process is enough.
    static void install();

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    UpDownControl *control() const;
};
