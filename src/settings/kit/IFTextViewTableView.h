#pragma once

#include "platform/ui/table/TableView.h"

#include <QPointer>

// The table of every settings screen. A press that lands on the widget holding the keyboard focus
// (a text field being edited) keeps going to that widget until it ends, so that moving the caret
// or selecting never scrolls the table instead.
class IFTextViewTableView : public platform::TableView {
    Q_OBJECT

public:
    explicit IFTextViewTableView(Style style = Style::Grouped, QWidget *parent = nullptr);

    // The innermost widget under point (in the table's coordinates), or null.
    QWidget *safeHitTest(const QPoint &point) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool forward(QMouseEvent *event, bool ends);

    QPointer<QWidget> m_trackedFirstResponder;
    bool m_handledEvent = false;
};
