#pragma once

#include "platform/ui/table/TableViewCell.h"
#include "settings/kit/IFCellController.h"

#include <QIcon>
#include <QPointer>

// A row that sends an action to a target when tapped (with itself as the sender). With the
// detail-disclosure accessory it ignores taps and shows no highlight.
class IFButtonCellController : public IFCellController {
    Q_OBJECT

public:
    IFButtonCellController(const QString &label, IFAction action, QObject *target,
                           QObject *parent = nullptr);

    QString label() const { return m_label; }
    Qt::Alignment textAlignment() const { return m_textAlignment; }
    // 0 left, 1 centred (the default), 2 right.
    void setTextAlignment(int alignment);
    QIcon image() const { return m_image; }
    void setImage(const QIcon &image) { m_image = image; }
    platform::TableViewCell::AccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(platform::TableViewCell::AccessoryType type) { m_accessoryType = type; }

    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView *tableView,
                                 const platform::IndexPath &indexPath) override;

private:
    QString m_label;
    IFAction m_action;
    QPointer<QObject> m_target;
    QIcon m_image;
    Qt::Alignment m_textAlignment = Qt::AlignHCenter;
    platform::TableViewCell::AccessoryType m_accessoryType =
        platform::TableViewCell::AccessoryType::None;
};
