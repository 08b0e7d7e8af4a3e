#include "settings/kit/IFSliderCellController.h"

#include "platform/ui/controls/Slider.h"
#include "settings/kit/IFControlTableViewCell.h"

#include <QLabel>

IFSliderCellController::IFSliderCellController(const QString &label, double minValue,
                                               double maxValue, const QString &key,
                                               std::shared_ptr<IFCellModel> model, QObject *parent)
    : IFValueCellController(label, key, std::move(model), parent)
    , m_minValue(minValue)
    , m_maxValue(maxValue) {}

platform::TableViewCell *
IFSliderCellController::cellForRowAtIndexPath(platform::TableView *tableView,
                                              const platform::IndexPath &indexPath) {
    Q_UNUSED(tableView);
    Q_UNUSED(indexPath);
    auto *cell = new IFControlTableViewCell(QStringLiteral("SliderDataCell"));
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    cell->textLabel()->setText(label());
    auto *slider = new platform::Slider();
    slider->resize(150, 27);
    slider->setRange(float(m_minValue), float(m_maxValue));
    slider->setValue(storedValue().toFloat());
    slider->setEnabled(m_enabled);
    slider->setAccessibleName(label());
    connect(slider, &platform::Slider::realValueChanged, this,
            [this, slider]() { sliderAction(slider); });
    cell->setView(slider);
    return cell;
}

void IFSliderCellController::sliderAction(QObject *control) {
    auto *slider = qobject_cast<platform::Slider *>(control);
    if (!slider)
        return;
    writeValueAndNotify(double(slider->value()), control);
}
