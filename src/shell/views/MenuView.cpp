#include "shell/views/MenuView.h"

#include "shell/views/MenuLayout.h"
#include "shell/views/MenuList.h"
#include "shell/views/MenuViewAccessible.h"
#include "shell/views/ViewSettings.h"

#include <QFontMetricsF>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

namespace shell {

namespace {

constexpr int separatorRole = MenuList::SeparatorRole;
constexpr int indentRole = Qt::UserRole + 2;
constexpr int checkedRole = Qt::UserRole + 3;
constexpr int enabledRole = MenuList::ChoosableRole;

class MenuRowDelegate : public QStyledItemDelegate {
public:
    MenuRowDelegate(MenuView *menu)
        : QStyledItemDelegate(menu)
        , m_menu(menu) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override {
        MenuLayout::Row row;
        row.text = index.data(Qt::DisplayRole).toString();
        row.separator = index.data(separatorRole).toBool();
        return QSize(1, int(MenuLayout::height(row, m_menu->rowHeight())));
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        const ViewSettings &settings = ViewSettings::shared();
        const QRectF cell = option.rect;
        painter->save();
        if (index.data(separatorRole).toBool()) {
            painter->fillRect(QRectF(cell.x() + 1, cell.center().y(), cell.width() - 2, 1),
                              settings.inkByPercent(0.3));
            painter->restore();
            return;
        }
        const bool enabled = index.data(enabledRole).toBool();
        const bool highlighted = enabled && (option.state & QStyle::State_Selected);
        if (highlighted) {
            painter->fillRect(cell, settings.ink());
        } else if (enabled && (option.state & QStyle::State_HasFocus)) {
            // The current row (under the pointer, or reached with the arrows): a light band.
            painter->fillRect(cell, settings.inkByPercent(0.12));
        }
        QColor text = enabled ? settings.ink() : settings.inkByPercent(0.5);
        if (highlighted) {
            text = settings.paper();
        }
        const double indent = 10.0 * index.data(indentRole).toLongLong();
        QRectF textRect = cell.adjusted(15 + indent, 0, -15, 0);
        if (index.data(checkedRole).toBool()) {
            const QRectF mark(textRect.right() - 12, cell.center().y() - 6, 12, 12);
            QPen pen(text, 1.6);
            pen.setCapStyle(Qt::RoundCap);
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(pen);
            painter->drawPolyline(QPolygonF({QPointF(mark.left(), mark.center().y()),
                                             QPointF(mark.left() + 4, mark.bottom() - 1),
                                             QPointF(mark.right(), mark.top() + 1)}));
            textRect.setRight(textRect.right() - 16);
        }
        painter->setPen(text);
        const QString label = index.data(Qt::DisplayRole).toString();
        painter->setFont(MenuLayout::fittingFont(settings.font(), label, textRect.size()));
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, label);
        painter->restore();
    }

private:
    MenuView *m_menu;
};

} // namespace

MenuView::MenuView(QWidget *parent)
    : HUDBackgroundView(parent)
    , m_list(new MenuList) {
    MenuViewAccessible::install();
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setAttribute(Qt::WA_TranslucentBackground);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setUniformItemSizes(false);
    m_list->setItemDelegate(new MenuRowDelegate(this));
    m_list->setAccessibleName(tr("Menu"));
    installHudView();
    connect(m_list, &MenuList::rowChosen, this, &MenuView::chooseRow);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MenuView::selectionChanged);
    refreshFromDefaults();
}

MenuView *MenuView::sharedInstance() {
    static QPointer<MenuView> shared;
    if (!shared) {
        shared = new MenuView;
    }
    return shared;
}

QWidget *MenuView::hudView() const {
    return m_list;
}

void MenuView::addItem(const MenuViewItem &item) {
    m_items.append(item);
}

void MenuView::setItems(const QList<MenuViewItem> &items) {
    m_items.clear();
    m_selectedItems.clear();
    m_selectedRows.clear();
    m_items = items;
}

void MenuView::removeAllItems() {
    m_items.clear();
    m_selectedItems.clear();
    m_selectedRows.clear();
    reload();
}

void MenuView::reload() {
    m_reloading = true;
    m_list->clear();
    for (const MenuViewItem &item : std::as_const(m_items)) {
        auto *row = new QListWidgetItem(item.text);
        row->setData(separatorRole, item.separator);
        row->setData(indentRole, item.indentationLevel);
        row->setData(checkedRole, item.checked);
        // Screen readers hear the check mark that is drawn; no row can be checked by a click.
        if (item.checked) {
            row->setData(Qt::CheckStateRole, Qt::Checked);
        }
        row->setData(enabledRole, item.enabled && !item.separator);
        Qt::ItemFlags flags = Qt::ItemIsEnabled;
        if (item.enabled && !item.separator) {
            flags |= Qt::ItemIsSelectable;
        }
        row->setFlags(flags);
        m_list->addItem(row);
    }
    m_list->rowsReloaded();
    m_reloading = false;
}

void MenuView::refreshFromDefaults() {
    m_rowHeight = MenuLayout::rowHeight(ViewSettings::shared().leading());
    reload();
    layoutNow();
}

void MenuView::show(ApplicationView *root) {
    HUDBackgroundView::show(root);
}

void MenuView::layoutNow() {
    QList<MenuLayout::Row> rows;
    const QFontMetricsF metrics(ViewSettings::shared().font());
    for (const MenuViewItem &item : std::as_const(m_items)) {
        MenuLayout::Row row;
        row.text = item.text;
        row.textWidth = metrics.horizontalAdvance(item.text);
        row.indentationLevel = int(item.indentationLevel);
        row.checked = item.checked;
        row.separator = item.separator;
        rows.append(row);
    }
    m_hudViewSize =
        QSizeF(MenuLayout::width(rows, width()), MenuLayout::totalHeight(rows, m_rowHeight));
    // No bounce while all rows fit: the list scrolls only when it must.
    HUDBackgroundView::layoutNow();
}

void MenuView::chooseRow(int row) {
    if (row < 0 || row >= m_list->count()) {
        return;
    }
    if (!(m_list->item(row)->flags() & Qt::ItemIsSelectable)) {
        return;
    }
    m_list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

void MenuView::selectionChanged() {
    if (m_reloading) {
        return;
    }
    QList<int> now;
    for (const QModelIndex &index : m_list->selectionModel()->selectedRows()) {
        now.append(index.row());
    }
    const auto send = [this] {
        if (m_target && m_action) {
            m_action(this);
        }
    };
    for (qsizetype i = m_selectedRows.size() - 1; i >= 0; --i) {
        const int row = m_selectedRows[i];
        if (!now.contains(row)) {
            m_selectedRows.removeAt(i);
            m_selectedItems.removeAt(i);
            send();
        }
    }
    for (int row : std::as_const(now)) {
        if (!m_selectedRows.contains(row) && row < m_items.size() && m_items[row].enabled) {
            m_selectedRows.append(row);
            m_selectedItems.append(m_items[row]);
            send();
        }
    }
}

void MenuView::didClose() {
    removeAllItems();
}

} // namespace shell
