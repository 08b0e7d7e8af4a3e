#pragma once

#include "settings/kit/IFCellController.h"

// A row with an on/off switch. A flip stores the inverse of the stored value (whatever the switch
// showed) and then tells the update target, with the switch as sender.
class IFSwitchCellController : public IFValueCellController {
    Q_OBJECT

public:
    IFSwitchCellController(const QString &label, const QString &key,
                           std::shared_ptr<IFCellModel> model, QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &indexPath) override;
    void switchAction(QObject *control);

private:
    bool m_enabled = true;
};
