#include "platform/ui/RowListView.h"

#include "platform/ui/RowListAccessible.h"

#include <QAccessibleActionInterface>

namespace platform {

RowListView::RowListView(QWidget *parent)
    : QListView(parent) {
    RowListAccessible::install();
}

void RowListView::setModel(QAbstractItemModel *model) {
    if (QAbstractItemModel *old = this->model())
        disconnect(old, nullptr, this, nullptr);
    QListView::setModel(model);
    ++m_rowsGeneration;
    if (!model)
        return;
    const auto changed = [this] { ++m_rowsGeneration; };
    connect(model, &QAbstractItemModel::modelReset, this, changed);
    connect(model, &QAbstractItemModel::layoutChanged, this, changed);
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model, &QAbstractItemModel::rowsMoved, this, changed);
}

void RowListView::setRootIndex(const QModelIndex &index) {
    QListView::setRootIndex(index);
    ++m_rowsGeneration;
}

void RowListView::pressRow(const QModelIndex &index) {
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    Q_EMIT activated(index);
}

QStringList RowListView::rowActionNames(const QModelIndex &index) const {
    Q_UNUSED(index);
    return {};
}

void RowListView::doRowAction(const QModelIndex &index, const QString &name) {
    Q_UNUSED(index);
    Q_UNUSED(name);
}

QStringList RowListView::keyBindingsForRowAction(const QString &name) const {
    if (name == QAccessibleActionInterface::pressAction())
        return {QStringLiteral("Return")};
    return {};
}

} // namespace platform
