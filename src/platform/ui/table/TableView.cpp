#include "platform/ui/table/TableView.h"

#include "platform/ui/table/TableViewCell.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace platform {

namespace {

constexpr int GroupInset = 16;
constexpr int SectionGap = 18;
constexpr int SeparatorInset = 15;

// The rows of one section, with hairlines between them.
class GroupView : public QWidget {
public:
    explicit GroupView(QWidget *parent)
        : QWidget(parent) {}
    QColor separator;
    QColor background;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), background);
        painter.setPen(separator);
        const QList<QWidget *> rows = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *row : rows) {
            if (!row->isVisible() || row->geometry().bottom() + 1 >= height())
                continue;
            const int y = row->geometry().bottom() + 1;
            painter.drawLine(SeparatorInset, y, width(), y);
        }
    }
};

} // namespace

TableView::TableView(Style style, QWidget *parent)
    : QScrollArea(parent)
    , m_style(style)
    , m_content(new QWidget)
    , m_layout(new QVBoxLayout(m_content)) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // The rows and their controls take the keyboard; the table itself does nothing with it.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int inset = style == Style::Grouped ? GroupInset : 0;
    m_layout->setContentsMargins(inset, style == Style::Grouped ? SectionGap : 0, inset,
                                 SectionGap);
    m_layout->setSpacing(0);
    m_layout->addStretch(1);
    setWidget(m_content);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { followKeyboard(now); });
    const QPalette palette = this->palette();
    m_colors = {style == Style::Grouped ? palette.color(QPalette::Window)
                                        : palette.color(QPalette::Base),
                palette.color(QPalette::Base),
                palette.color(QPalette::Text),
                palette.color(QPalette::PlaceholderText),
                palette.color(QPalette::Mid),
                palette.color(QPalette::Midlight)};
    applyBackground();
}

TableView::~TableView() = default;

void TableView::setColors(const Colors &colors) {
    m_colors = colors;
    applyBackground();
    for (const Section &section : std::as_const(m_sections)) {
        if (auto *group = static_cast<GroupView *>(section.group)) {
            group->separator = colors.separator;
            group->background = colors.cell;
            group->update();
        }
        for (QLabel *label : {section.header, section.footer}) {
            if (!label)
                continue;
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, colors.secondaryText);
            label->setPalette(palette);
        }
        for (const QPointer<TableViewCell> &cell : section.cells) {
            if (cell)
                applyColors(cell);
        }
    }
}

void TableView::applyBackground() {
    QPalette palette = m_content->palette();
    palette.setColor(QPalette::Window, m_colors.background);
    m_content->setPalette(palette);
    m_content->setAutoFillBackground(true);
    QPalette own = this->palette();
    own.setColor(QPalette::Window, m_colors.background);
    setPalette(own);
}

void TableView::applyColors(TableViewCell *cell) const {
    cell->setColors(m_colors.cell, m_colors.text, m_colors.secondaryText, m_colors.selection);
}

void TableView::reloadData() {
    const IndexPath selected = indexPathForSelectedRow();
    const QWidget *focused = QApplication::focusWidget();
    const bool keyboardInside = focused && m_content->isAncestorOf(focused);
    const IndexPath keyboardRow = m_keyboardRow;
    clearSections();
    if (!m_dataSource)
        return;
    const int sections = m_dataSource->numberOfSectionsInTableView(this);
    for (int section = 0; section < sections; ++section)
        buildSection(section);
    if (selected.isValid())
        selectRowAtIndexPath(selected);
    m_keyboardRow = keyboardRow;
    if (keyboardInside)
        giveKeyboardToRow(keyboardRow);
}

void TableView::followKeyboard(QWidget *now) {
    if (!now || !m_content->isAncestorOf(now))
        return;
    for (QWidget *up = now; up && up != m_content; up = up->parentWidget()) {
        if (auto *cell = qobject_cast<TableViewCell *>(up)) {
            if (const IndexPath place = indexPathForCell(cell); place.isValid())
                m_keyboardRow = place;
            return;
        }
    }
}

bool TableView::giveKeyboardToRow(const IndexPath &indexPath) {
    TableViewCell *cell = cellForRowAtIndexPath(indexPath);
    if (!cell)
        return false;
    QWidget *taker = cell->focusPolicy() & Qt::TabFocus ? cell : cell->control();
    if (!taker || !taker->isEnabled())
        return false;
    taker->setFocus(Qt::OtherFocusReason);
    ensureWidgetVisible(cell);
    return true;
}

bool TableView::moveKeyboard(const TableViewCell *from, int step) {
    IndexPath place = indexPathForCell(from);
    if (!place.isValid())
        return false;
    for (;;) {
        place.row += step;
        while (place.section >= 0 && place.section < m_sections.size() &&
               (place.row < 0 || place.row >= m_sections[place.section].cells.size())) {
            place.section += step;
            if (place.section >= 0 && place.section < m_sections.size())
                place.row = step > 0 ? 0 : int(m_sections[place.section].cells.size()) - 1;
        }
        if (place.section < 0 || place.section >= m_sections.size())
            return false;
        if (giveKeyboardToRow(place))
            return true;
    }
}

void TableView::focusInEvent(QFocusEvent *event) {
    QScrollArea::focusInEvent(event);
    if (giveKeyboardToRow(m_keyboardRow))
        return;
    for (int section = 0; section < m_sections.size(); ++section) {
        for (int row = 0; row < m_sections[section].cells.size(); ++row) {
            if (giveKeyboardToRow({section, row}))
                return;
        }
    }
}

void TableView::clearSections() {
    while (m_layout->count() > 1) {
        QLayoutItem *item = m_layout->takeAt(0);
        if (QWidget *widget = item->widget()) {
            // A cell's control may be in the middle of its own signal: delete on the next turn.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_sections.clear();
}

QLabel *TableView::makeSectionLabel(const QString &text, bool header) {
    auto *label = new QLabel(header ? text.toUpper() : text, m_content);
    label->setWordWrap(true);
    label->setContentsMargins(SeparatorInset, header ? 6 : 6, SeparatorInset, header ? 6 : 0);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, m_colors.secondaryText);
    label->setPalette(palette);
    return label;
}

void TableView::buildSection(int index) {
    Section section;
    // Everything goes before the closing stretch.
    if (index > 0)
        m_layout->insertSpacing(m_layout->count() - 1, SectionGap);
    const QString header = m_dataSource->titleForHeaderInSection(this, index);
    if (!header.isEmpty()) {
        section.header = makeSectionLabel(header, true);
        m_layout->insertWidget(m_layout->count() - 1, section.header);
    }
    auto *group = new GroupView(m_content);
    group->separator = m_colors.separator;
    group->background = m_colors.cell;
    auto *rows = new QVBoxLayout(group);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(1);
    section.group = group;
    m_sections.append(section);
    const int count = m_dataSource->numberOfRowsInSection(this, index);
    for (int row = 0; row < count; ++row) {
        const IndexPath path{index, row};
        TableViewCell *cell = m_dataSource->cellForRowAtIndexPath(this, path);
        if (!cell)
            cell = new TableViewCell();
        double height = m_delegate ? m_delegate->heightForRowAtIndexPath(this, path) : -1;
        if (height < 0)
            height = StandardRowHeight;
        cell->setParent(group);
        cell->m_tableView = this;
        cell->setFixedHeight(qRound(height));
        applyColors(cell);
        rows->addWidget(cell);
        cell->show();
        m_sections[index].cells.append(cell);
    }
    group->setVisible(count > 0);
    m_layout->insertWidget(m_layout->count() - 1, group);
    const QString footer = m_dataSource->titleForFooterInSection(this, index);
    if (!footer.isEmpty()) {
        m_sections[index].footer = makeSectionLabel(footer, false);
        m_layout->insertWidget(m_layout->count() - 1, m_sections[index].footer);
    }
}

int TableView::numberOfRowsInSection(int section) const {
    return section >= 0 && section < m_sections.size() ? m_sections[section].cells.size() : 0;
}

QString TableView::headerText(int section) const {
    if (section < 0 || section >= m_sections.size() || !m_sections[section].header)
        return {};
    return m_sections[section].header->text();
}

QString TableView::footerText(int section) const {
    if (section < 0 || section >= m_sections.size() || !m_sections[section].footer)
        return {};
    return m_sections[section].footer->text();
}

TableViewCell *TableView::cellForRowAtIndexPath(const IndexPath &indexPath) const {
    if (indexPath.section < 0 || indexPath.section >= m_sections.size())
        return nullptr;
    const auto &cells = m_sections[indexPath.section].cells;
    return indexPath.row >= 0 && indexPath.row < cells.size() ? cells[indexPath.row].data()
                                                              : nullptr;
}

IndexPath TableView::indexPathForCell(const TableViewCell *cell) const {
    for (int section = 0; section < m_sections.size(); ++section) {
        const auto &cells = m_sections[section].cells;
        for (int row = 0; row < cells.size(); ++row) {
            if (cells[row] == cell)
                return {section, row};
        }
    }
    return {};
}

QList<TableViewCell *> TableView::visibleCells() const {
    QList<TableViewCell *> result;
    for (const Section &section : m_sections) {
        for (const QPointer<TableViewCell> &cell : section.cells) {
            if (cell)
                result.append(cell);
        }
    }
    return result;
}

IndexPath TableView::indexPathForSelectedRow() const {
    for (TableViewCell *cell : visibleCells()) {
        if (cell->isSelected())
            return indexPathForCell(cell);
    }
    return {};
}

void TableView::selectRowAtIndexPath(const IndexPath &indexPath) {
    for (TableViewCell *cell : visibleCells())
        cell->setSelected(indexPathForCell(cell) == indexPath);
}

void TableView::deselectRowAtIndexPath(const IndexPath &indexPath, bool animated) {
    if (TableViewCell *cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(false, animated);
}

void TableView::tapRowAtIndexPath(const IndexPath &indexPath) {
    if (TableViewCell *cell = cellForRowAtIndexPath(indexPath))
        cellActivated(cell);
}

void TableView::cellActivated(TableViewCell *cell) {
    const IndexPath path = indexPathForCell(cell);
    if (!path.isValid())
        return;
    if (cell->selectionStyle() != TableViewCell::SelectionStyle::None)
        selectRowAtIndexPath(path);
    if (m_delegate)
        m_delegate->didSelectRowAtIndexPath(this, path);
}

} // namespace platform
