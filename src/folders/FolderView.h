#pragma once

#include "platform/ui/scroll/ScrollView.h"
#include "shell/views/ViewAdditions.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>

class SyncSpinnerView;

namespace folders_detail {
class FolderRowsView;
}

// What a folder-list row shows.
struct FolderRow {
    enum class Accessory { None, Chevron, Spinner };
    QString name;
    QColor color;
    Accessory accessory = Accessory::None;
    bool isFolder = false;
    // "%name, folder" or "%name, document": what a screen reader says for the row. It follows
    // the entry, not the accessory, so a document whose sync spinner shows still reads as one.
    QString accessibilityLabel() const;
};

class FolderViewDataSource {
public:
    virtual ~FolderViewDataSource() = default;
    virtual int numberOfRows() const = 0;
    virtual FolderRow rowAt(int row) = 0;
};

class FolderViewDelegate {
public:
    virtual ~FolderViewDelegate() = default;
    // False keeps the row from being selected and opened.
    virtual bool willSelectRow(int row) = 0;
    virtual void didSelectRow(int row) = 0;
    // The row's delete confirmation was asked for (its context menu or the Delete key).
    virtual void deleteConfirmationRequested(int row, const QPoint &globalPosition) = 0;
};

// The folder list's table: rows of twice the leading, each drawing its name in its colour, a rule
// along its bottom, a chevron for folders or a sync spinner; a band behind the selected row that
// fades into the list's background at both ends. Rows are drawn, not made of widgets, so a
// folder of ten thousand entries costs nothing until it is shown; FolderViewAccessible shows
// them to screen readers as a list of items.
class FolderView : public platform::ScrollView,
                   public shell::Refreshable,
                   public shell::Reloadable,
                   public shell::Padded {
    Q_OBJECT

public:
    explicit FolderView(QWidget *parent = nullptr);
    ~FolderView() override;

    void setDataSource(FolderViewDataSource *source) { m_dataSource = source; }
    void setDelegate(FolderViewDelegate *delegate) { m_delegate = delegate; }

    QMarginsF padding() const override { return m_padding; }
    void setPadding(const QMarginsF &padding);
    int rowHeight() const { return m_rowHeight; }

    void reloadData() override;
    void reloadRow(int row);
    // Row changes (indexes as the difference gives them); the selection follows its row.
    void deleteRows(const QList<qsizetype> &oldRows);
    void insertRows(const QList<qsizetype> &newRows);

    int numberOfRows() const { return int(m_rows.size()); }
    // The row as last configured (for tests and accessibility).
    FolderRow row(int row) const { return m_rows.value(row); }
    QRect rectForRow(int row) const;
    int rowAtContentPoint(const QPoint &point) const;

    int selectedRow() const { return m_selected; }
    void selectRow(int row, bool scrollToVisible);
    void deselectRow();
    // Selects a row as a click does: asks the delegate first, then tells it.
    void tapRow(int row);
    // Asks the delegate for the row's delete confirmation, shown beside the row's right end.
    void showDeleteConfirmation(int row);

    // The row's rectangle on the screen.
    QRect globalRectForRow(int row) const;
    // The row at a point on the screen, or -1.
    int rowAtGlobalPoint(const QPoint &point) const;
    // The rows shown are within the visible part of the list.
    bool isRowVisible(int row) const;
    // Counts every change of the rows, so that what was built for the old rows can tell it is
    // out of date.
    quint64 rowsGeneration() const { return m_rowsGeneration; }

    SyncSpinnerView *spinnerForRow(int row) const { return m_spinners.value(row); }

    void refreshFromDefaults() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    friend class folders_detail::FolderRowsView;
    FolderRow configuredRow(int row);
    void updateContentHeight();
    void placeSpinners();
    void layoutIfLeadingChanged();
    void rowsChanged();
    void announceSelectedRow();

    folders_detail::FolderRowsView *m_rowsView;
    FolderViewDataSource *m_dataSource = nullptr;
    FolderViewDelegate *m_delegate = nullptr;
    QList<FolderRow> m_rows;
    QHash<int, SyncSpinnerView *> m_spinners;
    QMarginsF m_padding;
    int m_rowHeight = 0;
    int m_selected = -1;
    quint64 m_rowsGeneration = 0;
};
