#include "settings/kit/IFCellController.h"

void IFCellController::didSelectRowAtIndexPath(platform::TableView *tableView,
                                               const platform::IndexPath &indexPath) {
    Q_UNUSED(tableView);
    Q_UNUSED(indexPath);
}

double IFCellController::heightForRowAtIndexPath(platform::TableView *tableView,
                                                 const platform::IndexPath &indexPath) {
    Q_UNUSED(tableView);
    Q_UNUSED(indexPath);
    return -1;
}

IFValueCellController::IFValueCellController(const QString &label, const QString &key,
                                             std::shared_ptr<IFCellModel> model, QObject *parent)
    : IFCellController(parent)
    , m_label(label)
    , m_key(key)
    , m_model(std::move(model)) {}

QVariant IFValueCellController::storedValue() const {
    return m_model ? m_model->objectForKey(m_key) : QVariant();
}

void IFValueCellController::writeValueAndNotify(const QVariant &value, QObject *sender) {
    if (m_model)
        m_model->setObject(value, m_key);
    m_updateAction.send(m_updateTarget, sender);
}
