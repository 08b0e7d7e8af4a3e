#include "settings/kit/IFSwitchCellController.h"

#include "platform/ui/controls/Switch.h"
#include "settings/kit/IFControlTableViewCell.h"

#include <QLabel>

IFSwitchCellController::IFSwitchCellController(const QString &label, const QString &key,
                                               std::shared_ptr<IFCellModel> model, QObject *parent)
    : IFValueCellController(label, key, std::move(model), parent) {}

platform::TableViewCell *
IFSwitchCellController::cellForRowAtIndexPath(platform::TableView *tableView,
                                              const platform::IndexPath &indexPath) {
    Q_UNUSED(tableView);
    Q_UNUSED(indexPath);
    auto *cell = new IFControlTableViewCell(QStringLiteral("SwitchDataCell"));
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    cell->textLabel()->setText(label());
    auto *control = new platform::Switch();
    control->setOn(storedValue().toBool());
    control->setEnabled(m_enabled);
    control->setAccessibleName(label());
    connect(control, &platform::Switch::valueChanged, this,
            [this, control]() { switchAction(control); });
    cell->setView(control);
    return cell;
}

void IFSwitchCellController::switchAction(QObject *control) {
    writeValueAndNotify(!storedValue().toBool(), control);
}
