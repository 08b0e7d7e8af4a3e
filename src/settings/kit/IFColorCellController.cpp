#include "settings/kit/IFColorCellController.h"

#include "components/controls/ColorSwatchView.h"
#include "platform/gui/DefaultsColor.h"
#include "platform/ui/NavigationController.h"
#include "settings/kit/ColorWheelFactory.h"
#include "settings/kit/IFControlTableViewCell.h"
#include "settings/kit/IFGenericTableViewController.h"

#include <QAction>
#include <QLabel>
#include <QPointer>

IFColorCellController::IFColorCellController(const QString &label, const QString &key,
                                             std::shared_ptr<IFCellModel> model, QObject *parent)
    : IFValueCellController(label, key, std::move(model), parent) {}

QColor IFColorCellController::storedColor() const {
    return platform::parseColor(storedValue().toString());
}

platform::TableViewCell *
IFColorCellController::cellForRowAtIndexPath(platform::TableView *tableView,
                                             const platform::IndexPath &indexPath) {
    Q_UNUSED(tableView);
    Q_UNUSED(indexPath);
    auto *cell = new IFControlTableViewCell(QStringLiteral("ColorDataCell"));
    cell->setAccessoryType(platform::TableViewCell::AccessoryType::DisclosureIndicator);
    cell->textLabel()->setText(label());
    auto *swatch = new ColorSwatchView();
    swatch->resize(80, 27);
    swatch->setColor(storedColor());
    swatch->setAccessibleName(label());
    cell->setView(swatch);
    return cell;
}

void IFColorCellController::didSelectRowAtIndexPath(platform::TableView *tableView,
                                                    const platform::IndexPath &indexPath) {
    auto *screen = dynamic_cast<IFGenericTableViewController *>(tableView->dataSource());
    platform::NavigationController *navigation = screen ? screen->navigationController() : nullptr;
    ColorWheelRequest request;
    request.hexColor = storedColor();
    request.userTag = indexPath.row;
    request.colorTag = 1;
    request.delegate = this;
    request.title = label();
    platform::ViewController *wheel = navigation ? ColorWheelFactory::make(request) : nullptr;
    if (wheel) {
        wheel->setTitle(label());
        navigation->pushViewController(wheel, true);
        if (QAction *screenButton = screen->rightBarButtonItem()) {
            auto *copy = new QAction(screenButton->text(), wheel);
            copy->setFont(screenButton->font());
            QPointer<QAction> original(screenButton);
            connect(copy, &QAction::triggered, wheel, [original]() {
                if (original)
                    original->trigger();
            });
            navigation->setRightBarButtonItem(wheel, copy);
        }
    }
    tableView->deselectRowAtIndexPath(indexPath, true);
}

void IFColorCellController::colorPicker(platform::ViewController *picker, const QColor &color,
                                        int userTag) {
    Q_UNUSED(userTag);
    writeValueAndNotify(platform::formatColor(color), picker);
}
