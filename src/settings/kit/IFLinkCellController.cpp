#include "settings/kit/IFLinkCellController.h"

#include "platform/ui/NavigationController.h"
#include "settings/kit/IFControlTableViewCell.h"
#include "settings/kit/IFGenericTableViewController.h"
#include "settings/kit/RowLabels.h"
#include "settings/kit/SettingsEnvironment.h"

#include <QApplication>
#include <QLabel>

IFLinkCellController::IFLinkCellController(const QString &label,
                                           platform::ViewController *controller,
                                           std::shared_ptr<IFCellModel> model, QObject *parent)
    : IFCellController(parent)
    , m_label(label)
    , m_controller(controller)
    , m_model(std::move(model)) {
    if (controller)
        controller->setParent(this);
}

platform::TableViewCell *
IFLinkCellController::cellForRowAtIndexPath(platform::TableView *tableView,
                                            const platform::IndexPath &indexPath) {
    Q_UNUSED(tableView);
    Q_UNUSED(indexPath);
    auto *cell = new IFControlTableViewCell(QStringLiteral("LinkDataCell"));
    cell->setAccessoryType(platform::TableViewCell::AccessoryType::DisclosureIndicator);
    cell->textLabel()->setText(m_label);
    if (!m_image.isNull())
        cell->imageView()->setPixmap(m_image.pixmap(29, 29));
    if (!m_choice.isNull()) {
        QFont font = QApplication::font();
        font.setPointSizeF(17 * 0.75);
        cell->setView(
            RowLabels::makeValueLabel(m_choice, font, RowLabels::valueLabelWidth(cell, 20)));
    }
    return cell;
}

void IFLinkCellController::didSelectRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &indexPath) {
    auto *screen = dynamic_cast<IFGenericTableViewController *>(tableView->dataSource());
    platform::NavigationController *navigation = screen ? screen->navigationController() : nullptr;
    if (m_controller && navigation) {
        if (auto *settings = qobject_cast<IFGenericTableViewController *>(m_controller))
            settings->setModel(m_model);
        m_controller->setTitle(m_label);
        navigation->pushViewController(m_controller, true);
    }
    tableView->deselectRowAtIndexPath(indexPath, true);
}
