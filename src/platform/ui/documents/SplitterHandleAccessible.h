#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class QSplitter;
class QSplitterHandle;

namespace platform {

// What a screen reader sees of the divider between two panes of a splitter: a separator, named
// as the handle is, whose value is the width (or height) of the pane before it in pixels. Setting
// the value moves the divider as a drag does.
class SplitterHandleAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SplitterHandleAccessible(QSplitterHandle *handle);

    // Makes every splitter handle answer with this interface; once per process is enough.
    static void install();

    void *interface_cast(QAccessible::InterfaceType type) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    QSplitter *splitter() const;
    // The index of the pane after the handle (the handle of pane 0 is never shown).
    int paneAfter() const;
};

} // namespace platform
