#include "folders/FolderView.h"

#include "folders/FolderImages.h"
#include "folders/FolderViewAccessible.h"
#include "folders/SyncSpinnerView.h"
#include "shell/drawing/Drawing.h"
#include "shell/views/InterfaceImages.h"
#include "shell/views/ViewSettings.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

QString FolderRow::accessibilityLabel() const {
    return QStringLiteral("%1, %2").arg(name, isFolder ? FolderView::tr("folder")
                                                       : FolderView::tr("document"));
}

namespace folders_detail {

// The drawn rows: the scrolling document of the folder view.
class FolderRowsView : public QWidget {
public:
    explicit FolderRowsView(FolderView *table)
        : QWidget(table)
        , m_table(table) {
        setAttribute(Qt::WA_TranslucentBackground);
        setMouseTracking(false);
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        const int height = m_table->m_rowHeight;
        if (height <= 0 || m_table->m_rows.isEmpty())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const int first = qMax(0, event->rect().top() / height);
        const int last = qMin(int(m_table->m_rows.size()) - 1, event->rect().bottom() / height);
        for (int row = first; row <= last; ++row)
            paintRow(painter, row, m_table->rectForRow(row));
    }

    void mousePressEvent(QMouseEvent *event) override {
        m_pressedRow = m_table->rowAtContentPoint(event->position().toPoint());
        // A row clicked takes the keyboard; one whose menu is asked for leaves it where it is
        // (in the text, say), where it comes back once the menu closes.
        if (event->button() == Qt::LeftButton)
            m_table->setFocus(Qt::MouseFocusReason);
    }

    void mouseReleaseEvent(QMouseEvent *event) override {
        const int row = m_table->rowAtContentPoint(event->position().toPoint());
        if (event->button() == Qt::LeftButton && row >= 0 && row == m_pressedRow)
            m_table->tapRow(row);
        m_pressedRow = -1;
    }

    void contextMenuEvent(QContextMenuEvent *event) override {
        const int row = m_table->rowAtContentPoint(event->pos());
        if (row >= 0 && m_table->m_delegate)
            m_table->m_delegate->deleteConfirmationRequested(row, event->globalPos());
    }

private:
    void paintRow(QPainter &painter, int row, const QRect &rect) {
        const shell::ViewSettings &settings = shell::ViewSettings::shared();
        const FolderRow &content = m_table->m_rows[row];
        const QMarginsF padding = m_table->m_padding;
        const QRectF inset(rect.left() + padding.left(), rect.top(),
                           rect.width() - padding.left() - padding.right(), rect.height());
        if (row == m_table->m_selected)
            paintSelectedBand(painter, inset, settings);

        // The rule along the bottom edge.
        painter.fillRect(QRectF(inset.left(), rect.bottom(), inset.width(), 1),
                         settings.inkByPercent(0.15));

        qreal accessoryWidth = 0;
        if (content.accessory == FolderRow::Accessory::Chevron) {
            const QImage chevron = chevronImage(settings);
            const QSizeF size = QSizeF(chevron.size()) / chevron.devicePixelRatio();
            accessoryWidth = size.width();
            painter.drawImage(QPointF(inset.right() - size.width(),
                                      rect.top() + std::round((rect.height() - size.height()) / 2)),
                              chevron);
        } else if (content.accessory == FolderRow::Accessory::Spinner) {
            accessoryWidth = 16;
        }

        const QFont font = settings.font();
        painter.setFont(font);
        painter.setPen(content.color.isValid() ? content.color : settings.ink());
        const QFontMetricsF metrics(font);
        const qreal textHeight = metrics.height();
        const QRectF textBox(inset.left(),
                             rect.top() + std::floor((rect.height() - textHeight) / 2),
                             qMax<qreal>(0, inset.width() - accessoryWidth - 8), textHeight);
        const QString elided = metrics.elidedText(content.name, Qt::ElideRight, textBox.width());
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, elided);
    }

    void paintSelectedBand(QPainter &painter, const QRectF &inset,
                           const shell::ViewSettings &settings) {
        const QRectF band(inset.left(), inset.top() + 1, inset.width(), inset.height() - 3);
        painter.fillRect(band, settings.inkByPercent(0.1));
        QColor background = m_table->palette().color(QPalette::Window);
        if (!m_table->autoFillBackground())
            background = settings.paper();
        const qreal leading = settings.leading();
        const qreal strip = qMin(leading, band.width() / 2);
        DrawFadeFunction(&painter, background,
                         QRectF(band.left(), band.top(), strip, band.height()), 0);
        DrawFadeFunction(&painter, background,
                         QRectF(band.right() - strip, band.top(), strip, band.height()), 3.141);
    }

    QImage chevronImage(const shell::ViewSettings &settings) {
        const QColor tint = settings.inkByPercent(0.6);
        if (m_chevron.isNull() || m_chevronTint != tint) {
            m_chevron = shell::InterfaceImages::colorize(
                FolderImages::image(QStringLiteral("directoryAccessoryImage.png")), tint);
            m_chevronTint = tint;
        }
        return m_chevron;
    }

    FolderView *m_table;
    int m_pressedRow = -1;
    QImage m_chevron;
    QColor m_chevronTint;
};

} // namespace folders_detail

using folders_detail::FolderRowsView;

FolderView::FolderView(QWidget *parent)
    : platform::ScrollView(parent)
    , m_rowsView(new FolderRowsView(this)) {
    FolderViewAccessible::install();
    setContentKind(ContentKind::Table);
    // Tab reaches the list; a left click on a row focuses it itself (see FolderRowsView), so that
    // a right click for the row's menu does not.
    setFocusPolicy(Qt::TabFocus);
    setMouseDragScrolls(false);
    model()->setAlwaysBounceVertical(true);
    setDocumentWidget(m_rowsView);
    refreshFromDefaults();
}

FolderView::~FolderView() = default;

void FolderView::setPadding(const QMarginsF &padding) {
    m_padding = padding;
    m_rowsView->update();
    placeSpinners();
}

void FolderView::refreshFromDefaults() {
    const shell::ViewSettings &settings = shell::ViewSettings::shared();
    const bool paper = settings.deviceTraits(this).fullScreenPad();
    setAutoFillBackground(paper);
    if (paper) {
        QPalette colours = palette();
        colours.setColor(QPalette::Window, settings.paper());
        setPalette(colours);
    }
    m_rowHeight = int(std::floor(2 * settings.leading()));
    for (SyncSpinnerView *spinner : std::as_const(m_spinners))
        spinner->refreshFromDefaults();
    if (m_dataSource)
        reloadData();
    else
        updateContentHeight();
    update();
}

void FolderView::layoutIfLeadingChanged() {
    if (m_rowHeight != int(std::floor(2 * shell::ViewSettings::shared().leading())))
        refreshFromDefaults();
}

void FolderView::resizeEvent(QResizeEvent *event) {
    layoutIfLeadingChanged();
    platform::ScrollView::resizeEvent(event);
    placeSpinners();
}

FolderRow FolderView::configuredRow(int row) {
    return m_dataSource ? m_dataSource->rowAt(row) : FolderRow();
}

void FolderView::reloadData() {
    m_rows.clear();
    const int count = m_dataSource ? m_dataSource->numberOfRows() : 0;
    m_rows.reserve(count);
    for (int row = 0; row < count; ++row)
        m_rows.append(configuredRow(row));
    if (m_selected >= count)
        m_selected = -1;
    updateContentHeight();
    placeSpinners();
    m_rowsView->update();
    rowsChanged();
}

void FolderView::reloadRow(int row) {
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row] = configuredRow(row);
    placeSpinners();
    m_rowsView->update(rectForRow(row));
    if (QAccessible::isActive()) {
        QAccessibleEvent name(this, QAccessible::NameChanged);
        name.setChild(row);
        QAccessible::updateAccessibility(&name);
        // A state change is told with the states that may have changed (a row that syncs is
        // busy): the bridge reads them from the event.
        QAccessible::State busy;
        busy.busy = true;
        QAccessibleStateChangeEvent state(this, busy);
        state.setChild(row);
        QAccessible::updateAccessibility(&state);
    }
}

void FolderView::deleteRows(const QList<qsizetype> &oldRows) {
    for (auto it = oldRows.crbegin(); it != oldRows.crend(); ++it) {
        if (*it < 0 || *it >= m_rows.size())
            continue;
        m_rows.removeAt(*it);
        if (m_selected == *it)
            m_selected = -1;
        else if (m_selected > *it)
            --m_selected;
    }
    updateContentHeight();
    placeSpinners();
    m_rowsView->update();
    rowsChanged();
}

void FolderView::insertRows(const QList<qsizetype> &newRows) {
    for (qsizetype row : newRows) {
        const qsizetype at = qBound<qsizetype>(0, row, m_rows.size());
        m_rows.insert(at, configuredRow(int(at)));
        if (m_selected >= at)
            ++m_selected;
    }
    updateContentHeight();
    placeSpinners();
    m_rowsView->update();
    rowsChanged();
}

void FolderView::rowsChanged() {
    ++m_rowsGeneration;
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

void FolderView::updateContentHeight() {
    m_rowsView->resize(width(), qMax(1, int(m_rows.size()) * m_rowHeight));
}

void FolderView::placeSpinners() {
    QHash<int, SyncSpinnerView *> kept;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].accessory != FolderRow::Accessory::Spinner)
            continue;
        SyncSpinnerView *spinner = m_spinners.take(row);
        if (!spinner) {
            spinner = new SyncSpinnerView(m_rowsView);
            spinner->startAnimating();
            spinner->show();
        }
        const QRect rect = rectForRow(row);
        const QSize size = spinner->size();
        spinner->move(int(rect.right() + 1 - m_padding.right() - size.width()),
                      rect.top() + qRound((rect.height() - size.height()) / 2.0));
        spinner->setHighlighted(row == m_selected);
        kept.insert(row, spinner);
    }
    qDeleteAll(m_spinners);
    m_spinners = kept;
}

QRect FolderView::rectForRow(int row) const {
    return QRect(0, row * m_rowHeight, m_rowsView->width(), m_rowHeight);
}

QRect FolderView::globalRectForRow(int row) const {
    const QRect rect = rectForRow(row);
    return QRect(m_rowsView->mapToGlobal(rect.topLeft()), rect.size());
}

int FolderView::rowAtGlobalPoint(const QPoint &point) const {
    if (!rect().contains(mapFromGlobal(point)))
        return -1;
    return rowAtContentPoint(m_rowsView->mapFromGlobal(point));
}

bool FolderView::isRowVisible(int row) const {
    const QRect shown(mapToGlobal(QPoint(0, 0)), size());
    return isVisible() && globalRectForRow(row).intersects(shown);
}

int FolderView::rowAtContentPoint(const QPoint &point) const {
    if (m_rowHeight <= 0 || point.y() < 0)
        return -1;
    const int row = point.y() / m_rowHeight;
    return row < m_rows.size() ? row : -1;
}

void FolderView::selectRow(int row, bool scrollToVisible) {
    if (row < 0 || row >= m_rows.size())
        return;
    m_selected = row;
    if (scrollToVisible)
        model()->scrollRectToVisible(rectForRow(row), false);
    placeSpinners();
    m_rowsView->update();
    announceSelectedRow();
}

// Screen readers follow the selected row: it is the list's focused item while the list has the
// keyboard focus.
void FolderView::announceSelectedRow() {
    if (!QAccessible::isActive() || m_selected < 0)
        return;
    QAccessibleEvent selection(this, QAccessible::Selection);
    selection.setChild(m_selected);
    QAccessible::updateAccessibility(&selection);
    if (hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(m_selected);
        QAccessible::updateAccessibility(&focus);
    }
}

void FolderView::focusInEvent(QFocusEvent *event) {
    platform::ScrollView::focusInEvent(event);
    announceSelectedRow();
}

void FolderView::deselectRow() {
    if (m_selected < 0)
        return;
    m_selected = -1;
    placeSpinners();
    m_rowsView->update();
}

void FolderView::tapRow(int row) {
    if (row < 0 || row >= m_rows.size())
        return;
    if (m_delegate && !m_delegate->willSelectRow(row))
        return;
    selectRow(row, false);
    if (m_delegate)
        m_delegate->didSelectRow(row);
}

void FolderView::showDeleteConfirmation(int row) {
    if (row < 0 || row >= m_rows.size() || !m_delegate)
        return;
    const QRect rect = rectForRow(row);
    m_delegate->deleteConfirmationRequested(
        row, m_rowsView->mapToGlobal(QPoint(rect.right() - 80, rect.center().y())));
}

void FolderView::keyPressEvent(QKeyEvent *event) {
    const int count = int(m_rows.size());
    // The row's menu, as the desktop opens one from the keyboard.
    if (event->key() == Qt::Key_Menu ||
        (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        showDeleteConfirmation(m_selected);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        showDeleteConfirmation(m_selected);
        return;
    case Qt::Key_Down:
        if (count > 0)
            selectRow(qMin(count - 1, m_selected + 1), true);
        return;
    case Qt::Key_Up:
        if (count > 0)
            selectRow(qMax(0, m_selected - 1), true);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        tapRow(m_selected);
        return;
    default:
        platform::ScrollView::keyPressEvent(event);
    }
}
