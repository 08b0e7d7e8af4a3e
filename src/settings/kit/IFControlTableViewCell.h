#pragma once

#include "platform/ui/table/TableViewCell.h"

#include <QPointer>

// A row cell with its label at the left and one control at the right, centred vertically and
// 8 points from the edge. A control that stretches (a text field) takes the width right of the
// label.
class IFControlTableViewCell : public platform::TableViewCell {
    Q_OBJECT

public:
    explicit IFControlTableViewCell(const QString &reuseIdentifier, QWidget *parent = nullptr);

    QWidget *view() const { return m_view; }
    // The old control goes away; the cell lays itself out again.
    void setView(QWidget *view);
    // Whether the control takes the width right of the label.
    void setViewStretches(bool stretches);

protected:
    void layoutSubviews() override;

private:
    QPointer<QWidget> m_view;
    bool m_stretches = false;
};
