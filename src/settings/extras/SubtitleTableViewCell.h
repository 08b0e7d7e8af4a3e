#pragma once

#include "platform/ui/table/TableViewCell.h"

class QLabel;

// A table row with its title on top and a smaller detail line below it.
class SubtitleTableViewCell : public platform::TableViewCell {
    Q_OBJECT

public:
    explicit SubtitleTableViewCell(const QString &reuseIdentifier = {}, QWidget *parent = nullptr);

    QLabel *detailTextLabel() const { return m_detailTextLabel; }

protected:
    void layoutSubviews() override;

private:
    QLabel *m_detailTextLabel;
};
