#include "settings/kit/IFButtonCellController.h"

#include "platform/ui/table/TableView.h"
#include "settings/kit/SettingsEnvironment.h"

#include <QLabel>

namespace {

// A plain cell whose label spans the row, so that its alignment shows.
class ButtonCell : public platform::TableViewCell {
public:
    ButtonCell()
        : platform::TableViewCell(Style::Default, QStringLiteral("ButtonDataCell")) {}

protected:
    void layoutSubviews() override {
        platform::TableViewCell::layoutSubviews();
        QLabel *label = textLabel();
        const QRect content = contentView()->rect();
        label->setGeometry(label->x(), 0, qMax(0, content.width() - label->x() - 15),
                           content.height());
    }
};

} // namespace

IFButtonCellController::IFButtonCellController(const QString &label, IFAction action,
                                               QObject *target, QObject *parent)
    : IFCellController(parent)
    , m_label(label)
    , m_action(std::move(action))
    , m_target(target) {}

void IFButtonCellController::setTextAlignment(int alignment) {
    m_textAlignment = alignment == 0   ? Qt::AlignLeft
                      : alignment == 2 ? Qt::AlignRight
                                       : Qt::AlignHCenter;
}

platform::TableViewCell *
IFButtonCellController::cellForRowAtIndexPath(platform::TableView *tableView,
                                              const platform::IndexPath &indexPath) {
    Q_UNUSED(tableView);
    Q_UNUSED(indexPath);
    auto *cell = new ButtonCell();
    cell->textLabel()->setText(m_label);
    cell->textLabel()->setFont(SettingsEnvironment::editorFont());
    cell->textLabel()->setAlignment(m_textAlignment | Qt::AlignVCenter);
    cell->setAccessoryType(m_accessoryType);
    if (!m_image.isNull())
        cell->imageView()->setPixmap(m_image.pixmap(29, 29));
    if (m_accessoryType == platform::TableViewCell::AccessoryType::DetailDisclosureButton)
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    return cell;
}

void IFButtonCellController::didSelectRowAtIndexPath(platform::TableView *tableView,
                                                     const platform::IndexPath &indexPath) {
    if (m_accessoryType == platform::TableViewCell::AccessoryType::DetailDisclosureButton)
        return;
    QPointer<platform::TableView> table(tableView);
    m_action.send(m_target, this);
    if (table)
        table->deselectRowAtIndexPath(indexPath, true);
}
