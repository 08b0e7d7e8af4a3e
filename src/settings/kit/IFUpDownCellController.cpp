#include "settings/kit/IFUpDownCellController.h"

#include "settings/kit/IFControlTableViewCell.h"

#include <QLabel>

IFUpDownCellController::IFUpDownCellController(const QString &label, double stepValue,
                                               double minValue, double maxValue,
                                               UpDownControl::ValueFormatter valueFormatter,
                                               const QString &units, const QString &key,
                                               std::shared_ptr<IFCellModel> model, QObject *parent)
    : IFValueCellController(label, key, std::move(model), parent)
    , m_stepValue(stepValue)
    , m_minValue(minValue)
    , m_maxValue(maxValue)
    , m_valueFormatter(std::move(valueFormatter))
    , m_units(units) {}

platform::TableViewCell *
IFUpDownCellController::cellForRowAtIndexPath(platform::TableView *tableView,
                                              const platform::IndexPath &indexPath) {
    Q_UNUSED(tableView);
    Q_UNUSED(indexPath);
    auto *cell = new IFControlTableViewCell(QStringLiteral("UpDownDataCell"));
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    cell->textLabel()->setText(label());
    auto *control = new UpDownControl();
    control->resize(100, 70);
    control->setStepValue(m_stepValue);
    control->setMinimumAllowedValue(m_minValue);
    control->setMaximumAllowedValue(m_maxValue);
    control->setValueFormatter(m_valueFormatter);
    control->setUnits(m_units);
    control->setValue(double(storedValue().toFloat()));
    control->setEnabled(m_enabled);
    control->setAccessibleName(label());
    connect(control, &UpDownControl::valueChanged, this,
            [this, control]() { upDownAction(control); });
    cell->setView(control);
    return cell;
}

double IFUpDownCellController::heightForRowAtIndexPath(platform::TableView *tableView,
                                                       const platform::IndexPath &indexPath) {
    Q_UNUSED(tableView);
    Q_UNUSED(indexPath);
    return RowHeight;
}

void IFUpDownCellController::upDownAction(QObject *control) {
    auto *stepper = qobject_cast<UpDownControl *>(control);
    if (!stepper)
        return;
    writeValueAndNotify(double(float(stepper->value())), control);
}
