#include "settings/kit/IFChoiceCellController.h"

#include "platform/ui/NavigationController.h"
#include "settings/kit/IFChoiceTableViewController.h"
#include "settings/kit/IFControlTableViewCell.h"
#include "settings/kit/IFGenericTableViewController.h"
#include "settings/kit/RowLabels.h"
#include "settings/kit/SettingsEnvironment.h"

#include <QLabel>

IFChoiceCellController::IFChoiceCellController(const QString &label, const QStringList &choices,
                                               std::optional<QVariantList> choiceValues,
                                               const QString &key,
                                               std::shared_ptr<IFCellModel> model, QObject *parent)
    : IFValueCellController(label, key, std::move(model), parent)
    , m_choices(choices)
    , m_choiceValues(std::move(choiceValues)) {}

int IFChoiceCellController::currentIndex() {
    const qint64 stored = storedValue().toLongLong();
    if (stored < 0 || stored >= m_choices.size()) {
        if (model())
            model()->setObject(qint64(0), key());
        return 0;
    }
    return int(stored);
}

platform::TableViewCell *
IFChoiceCellController::cellForRowAtIndexPath(platform::TableView *tableView,
                                              const platform::IndexPath &indexPath) {
    Q_UNUSED(tableView);
    Q_UNUSED(indexPath);
    auto *cell = new IFControlTableViewCell(QStringLiteral("ChoiceDataCell"));
    cell->setAccessoryType(platform::TableViewCell::AccessoryType::DisclosureIndicator);
    cell->setIndentationLevel(m_indentationLevel);
    const int index = currentIndex();
    const QString choice = m_choices.value(index);
    if (!label().isEmpty()) {
        cell->textLabel()->setText(label());
        const float indent = 20.0f * float(m_indentationLevel);
        cell->setView(RowLabels::makeValueLabel(choice, SettingsEnvironment::editorFont(),
                                                RowLabels::valueLabelWidth(cell, indent)));
    } else {
        cell->textLabel()->setText(choice);
    }
    return cell;
}

void IFChoiceCellController::didSelectRowAtIndexPath(platform::TableView *tableView,
                                                     const platform::IndexPath &indexPath) {
    auto *screen = dynamic_cast<IFGenericTableViewController *>(tableView->dataSource());
    platform::NavigationController *navigation = screen ? screen->navigationController() : nullptr;
    if (navigation) {
        auto *list = new IFChoiceTableViewController();
        list->setTitle(label());
        list->choices = m_choices;
        list->choiceValues = m_choiceValues;
        list->model = model();
        list->key = key();
        list->updateTarget = updateTarget();
        list->updateAction = updateAction();
        list->footerNote = m_footerNote;
        navigation->pushViewController(list, true);
    }
    tableView->deselectRowAtIndexPath(indexPath, true);
}
