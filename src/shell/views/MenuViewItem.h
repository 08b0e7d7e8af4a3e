#pragma once

#include <QString>
#include <QVariant>

namespace shell {

// One row of the popup menu.
struct MenuViewItem {
    QString text;
    qint64 indentationLevel = 0; // steps of 10 points
    bool enabled = true;         // a disabled row is drawn at half strength and cannot be chosen
    bool checked = false;
    bool separator = false;
    QVariant userData; // the caller's payload, handed back with the chosen row

    static MenuViewItem menuViewItem(const QString &text, qint64 indentationLevel, bool enabled,
                                     bool checked = false, const QVariant &userData = {}) {
        return MenuViewItem{text, indentationLevel, enabled, checked, false, userData};
    }
    static MenuViewItem separatorItem() {
        return MenuViewItem{QString(), 0, false, false, true, {}};
    }
};

} // namespace shell
