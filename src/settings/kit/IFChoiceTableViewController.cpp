#include "settings/kit/IFChoiceTableViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/table/TableViewCell.h"
#include "settings/kit/IFTextViewTableView.h"
#include "settings/kit/SettingsEnvironment.h"

#include <QAction>
#include <QLabel>

IFChoiceTableViewController::IFChoiceTableViewController(QObject *parent)
    : platform::ViewController(parent) {}

void IFChoiceTableViewController::loadView() {
    auto *table = new IFTextViewTableView(platform::TableView::Style::Grouped);
    table->setDataSource(this);
    table->setDelegate(this);
    table->setColors(SettingsEnvironment::tableColors());
    setView(table);
    SettingsEnvironment::nameTableByTitle(table, this);
}

platform::TableView *IFChoiceTableViewController::tableView() {
    return static_cast<platform::TableView *>(view());
}

void IFChoiceTableViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    tableView()->setColors(SettingsEnvironment::tableColors());
    tableView()->reloadData();
    platform::NavigationController *navigation = platform::NavigationController::of(this);
    if (!navigation)
        return;
    SettingsEnvironment::applyBarColors(navigation);
    if (!m_closeButton) {
        m_closeButton = new QAction(tr("Close"), this);
        QFont font = m_closeButton->font();
        font.setBold(true);
        m_closeButton->setFont(font);
        connect(m_closeButton, &QAction::triggered, this,
                [this]() { dismissModalViewControllerAction(this); });
    }
    navigation->setRightBarButtonItem(this, m_closeButton);
    navigation->setToolbarHidden(true, animated);
}

void IFChoiceTableViewController::dismissModalViewControllerAction(QObject *sender) {
    Q_UNUSED(sender);
    if (platform::NavigationController *navigation = platform::NavigationController::of(this))
        navigation->dismissViewController(true);
}

int IFChoiceTableViewController::numberOfRowsInSection(platform::TableView *tableView,
                                                       int section) {
    Q_UNUSED(tableView);
    return section == 0 ? choices.size() : 0;
}

double IFChoiceTableViewController::heightForRowAtIndexPath(platform::TableView *tableView,
                                                            const platform::IndexPath &indexPath) {
    Q_UNUSED(tableView);
    Q_UNUSED(indexPath);
    return 44;
}

QString IFChoiceTableViewController::titleForFooterInSection(platform::TableView *tableView,
                                                             int section) {
    Q_UNUSED(tableView);
    Q_UNUSED(section);
    return footerNote;
}

namespace {
bool isNumber(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}
} // namespace

bool IFChoiceTableViewController::isStoredChoice(int row) const {
    const QVariant stored = model ? model->objectForKey(key) : QVariant();
    if (!choiceValues)
        return stored.toLongLong() == row; // nothing stored reads as the first choice
    if (row >= choiceValues->size() || !stored.isValid())
        return false;
    const QVariant &value = choiceValues->at(row);
    if (isNumber(stored) && isNumber(value))
        return stored.toDouble() == value.toDouble();
    return stored == value;
}

platform::TableViewCell *
IFChoiceTableViewController::cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &indexPath) {
    Q_UNUSED(tableView);
    auto *cell = new platform::TableViewCell(platform::TableViewCell::Style::Default,
                                             QStringLiteral("ChoiceSelectionCell"));
    cell->textLabel()->setText(choices.value(indexPath.row));
    cell->setAccessoryType(isStoredChoice(indexPath.row)
                               ? platform::TableViewCell::AccessoryType::Checkmark
                               : platform::TableViewCell::AccessoryType::None);
    return cell;
}

void IFChoiceTableViewController::didSelectRowAtIndexPath(platform::TableView *tableView,
                                                          const platform::IndexPath &indexPath) {
    const QVariant value =
        choiceValues ? choiceValues->value(indexPath.row) : QVariant(qint64(indexPath.row));
    if (model)
        model->setObject(value, key);
    updateAction.send(updateTarget, tableView);
    for (platform::TableViewCell *cell : tableView->visibleCells()) {
        const bool picked = tableView->indexPathForCell(cell) == indexPath;
        cell->setAccessoryType(picked ? platform::TableViewCell::AccessoryType::Checkmark
                                      : platform::TableViewCell::AccessoryType::None);
    }
    tableView->deselectRowAtIndexPath(indexPath, true);
}
