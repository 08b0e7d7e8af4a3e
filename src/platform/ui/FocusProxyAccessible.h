#pragma once

#include <QAccessibleWidget>

namespace platform {

// A view that hands the keyboard focus on to a control inside it (its focus proxy, as a text
// view does to its text, a scroll area's viewport to the area) counts as having the focus in
// Qt whenever that control has it, and so reads as focused to a screen reader too: the user
// hears two or three focused objects where there is one. Such a view answers with this
// interface, which reads as focused only while the view itself holds the focus.
class FocusProxyAccessible : public QAccessibleWidget {
public:
    explicit FocusProxyAccessible(QWidget *widget, QAccessible::Role role = QAccessible::Client);

    // Makes every plain view with a focus proxy (one no other interface answers for) answer with
    // this interface; once per process is enough.
    static void install();

    QAccessible::State state() const override;
};

} // namespace platform
