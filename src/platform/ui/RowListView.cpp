#include "platform/ui/RowListView.h"

#include "platform/ui/RowListAccessible.h"

#include <QAccessibleActionInterface>
#include <QApplication>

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
    beginTypingAnew();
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
    beginTypingAnew();
}

void RowListView::beginTypingAnew() {
    m_typed.clear();
    m_typedAt.invalidate();
}

void RowListView::keyboardSearch(const QString &search) {
    const QAbstractItemModel *rows = model();
    const int count = rows ? rows->rowCount(rootIndex()) : 0;
    if (search.isEmpty() || count == 0)
        return;
    const bool goesOn =
        m_typedAt.isValid() && !m_typedAt.hasExpired(QApplication::keyboardInputInterval());
    m_typed = goesOn ? m_typed + search : search;
    m_typedAt.start();
    const bool oneKeyAgain = m_typed.size() > 1 && m_typed.count(m_typed.back()) == m_typed.size();
    const QString wanted = oneKeyAgain ? QString(m_typed.front()) : m_typed;
    // A new name, or the same key again, looks from the row after the current one on.
    const QModelIndex current = currentIndex();
    int first = current.isValid() ? current.row() : 0;
    if (current.isValid() && (!goesOn || oneKeyAgain))
        ++first;
    for (int step = 0; step < count; ++step) {
        const QModelIndex row = rows->index((first + step) % count, modelColumn(), rootIndex());
        if ((row.flags() & Qt::ItemIsEnabled) &&
            row.data().toString().startsWith(wanted, Qt::CaseInsensitive)) {
            setCurrentIndex(row);
            return;
        }
    }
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
