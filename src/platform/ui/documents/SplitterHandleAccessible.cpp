#include "platform/ui/documents/SplitterHandleAccessible.h"

#include "platform/ui/AccessibleFactory.h"

#include <QSplitter>

namespace platform {

SplitterHandleAccessible::SplitterHandleAccessible(QSplitterHandle *handle)
    : QAccessibleWidget(handle, QAccessible::Separator) {}

void SplitterHandleAccessible::install() {
    installAccessibleInterface<QSplitterHandle, SplitterHandleAccessible>();
}

QSplitter *SplitterHandleAccessible::splitter() const {
    return static_cast<QSplitterHandle *>(widget())->splitter();
}

int SplitterHandleAccessible::paneAfter() const {
    QSplitter *panes = splitter();
    for (int index = 1; panes && index < panes->count(); ++index) {
        if (panes->handle(index) == widget())
            return index;
    }
    return -1;
}

void *SplitterHandleAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface && paneAfter() > 0)
        return static_cast<QAccessibleValueInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QVariant SplitterHandleAccessible::currentValue() const {
    const int after = paneAfter();
    return after > 0 ? splitter()->sizes().value(after - 1) : 0;
}

void SplitterHandleAccessible::setCurrentValue(const QVariant &value) {
    const int after = paneAfter();
    bool isNumber = false;
    const int wanted = value.toInt(&isNumber);
    if (after <= 0 || !isNumber)
        return;
    QList<int> sizes = splitter()->sizes();
    const int both = sizes[after - 1] + sizes[after];
    sizes[after - 1] = qBound(0, wanted, both);
    sizes[after] = both - sizes[after - 1];
    splitter()->setSizes(sizes);
    QAccessibleValueChangeEvent event(widget(), currentValue());
    QAccessible::updateAccessibility(&event);
}

QVariant SplitterHandleAccessible::maximumValue() const {
    const int after = paneAfter();
    if (after <= 0)
        return 0;
    const QList<int> sizes = splitter()->sizes();
    return sizes[after - 1] + sizes[after];
}

QVariant SplitterHandleAccessible::minimumValue() const {
    return 0;
}

QVariant SplitterHandleAccessible::minimumStepSize() const {
    return 1;
}

} // namespace platform
