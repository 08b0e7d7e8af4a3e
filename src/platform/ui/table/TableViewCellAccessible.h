#pragma once

#include <QAccessibleWidget>

class QAbstractButton;

namespace platform {

class TableViewCell;

// What a screen reader sees of a table row: a list item named by its label, checked when it
// shows the check mark, selected while it is highlighted, and pressed as a click presses it.
// The row's controls (a switch, a field, a value) stay its children; pressing a row whose control
// takes the keyboard in its place turns its switch, and a row with any other such control (a
// stepper, a slider, a field) offers no press. A blank row (no text, not enabled: a spacer) is no
// item to read or press.
class TableViewCellAccessible : public QAccessibleWidget {
public:
    explicit TableViewCellAccessible(TableViewCell *cell);

    // Makes every table row answer with this interface; once per process is enough.
    static void install();

    QString text(QAccessible::Text type) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

private:
    // The enabled switch or button that pressing the row clicks; null when there is none.
    QAbstractButton *pressedButton() const;
    static QAccessibleInterface *factory(const QString &className, QObject *object);
    TableViewCell *cell() const;
    bool isBlank() const;
};

} // namespace platform
