#pragma once

#include "platform/ui/table/IndexPath.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>

class QLabel;
class QVBoxLayout;

namespace platform {

class TableView;
class TableViewCell;

// Where a table gets its sections, rows, cells and section titles.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView *tableView) {
        Q_UNUSED(tableView);
        return 1;
    }
    virtual int numberOfRowsInSection(TableView *tableView, int section) = 0;
    // A new cell for the row; the table takes it.
    virtual TableViewCell *cellForRowAtIndexPath(TableView *tableView,
                                                 const IndexPath &indexPath) = 0;
    // An empty string shows no title.
    virtual QString titleForHeaderInSection(TableView *tableView, int section) {
        Q_UNUSED(tableView);
        Q_UNUSED(section);
        return {};
    }
    virtual QString titleForFooterInSection(TableView *tableView, int section) {
        Q_UNUSED(tableView);
        Q_UNUSED(section);
        return {};
    }
};

// What a table tells about its rows and asks about their heights.
class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    // A negative height means the table's standard row height.
    virtual double heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) {
        Q_UNUSED(tableView);
        Q_UNUSED(indexPath);
        return -1;
    }
    virtual void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) {
        Q_UNUSED(tableView);
        Q_UNUSED(indexPath);
    }
};

// A scrolling list of sections of rows, each row a TableViewCell made by the data source, with
// optional section header and footer texts. The grouped style sets each section's rows apart as
// one inset block. Cells are made for every row at each reload (the tables this program shows
// are short); a tapped row becomes selected and is reported to the delegate.
//
// The rows and their controls take the keyboard, the table itself never by Tab; Up and Down move
// it to the row before or after (skipping rows that take none). The table keeps
// the place of the row that had the keyboard last: a reload while the keyboard is in the table
// gives it back to the row now in that place, and the table given the keyboard itself (its
// screen shown again) hands it to that row, or to the first.
class TableView : public QScrollArea {
    Q_OBJECT

public:
    enum class Style { Plain, Grouped };

    static constexpr int StandardRowHeight = 44;

    explicit TableView(Style style = Style::Plain, QWidget *parent = nullptr);
    ~TableView() override;

    Style style() const { return m_style; }
    TableViewDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(TableViewDataSource *dataSource) { m_dataSource = dataSource; }
    TableViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(TableViewDelegate *delegate) { m_delegate = delegate; }

    // Asks the data source for everything again; the old cells go away.
    void reloadData();

    int numberOfSections() const { return m_sections.size(); }
    int numberOfRowsInSection(int section) const;
    // The shown header (footer) text of a section; empty when it shows none.
    QString headerText(int section) const;
    QString footerText(int section) const;

    TableViewCell *cellForRowAtIndexPath(const IndexPath &indexPath) const;
    IndexPath indexPathForCell(const TableViewCell *cell) const;
    QList<TableViewCell *> visibleCells() const;
    IndexPath indexPathForSelectedRow() const;
    void selectRowAtIndexPath(const IndexPath &indexPath);
    void deselectRowAtIndexPath(const IndexPath &indexPath, bool animated);

    // Taps the row as a user would: selects it and tells the delegate.
    void tapRowAtIndexPath(const IndexPath &indexPath);

    // The colours the table draws with.
    struct Colors {
        QColor background;
        QColor cell;
        QColor text;
        QColor secondaryText;
        QColor separator;
        QColor selection;
    };
    void setColors(const Colors &colors);
    const Colors &colors() const { return m_colors; }

    // The row that had the keyboard last (invalid before any).
    IndexPath keyboardRow() const { return m_keyboardRow; }
    // Gives the keyboard to the nearest row after from (step 1) or before it (step -1) that takes
    // it; false when there is none.
    bool moveKeyboard(const TableViewCell *from, int step);

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    friend class TableViewCell;
    struct Section {
        QLabel *header = nullptr;
        QLabel *footer = nullptr;
        QWidget *group = nullptr;
        QList<QPointer<TableViewCell>> cells;
    };

    void cellActivated(TableViewCell *cell);
    void clearSections();
    void buildSection(int section);
    QLabel *makeSectionLabel(const QString &text, bool header);
    void applyColors(TableViewCell *cell) const;
    void applyBackground();
    // Remembers the row of the control that took the keyboard, when it lies in this table.
    void followKeyboard(QWidget *now);
    // Gives the keyboard to the row at indexPath (its control where the row takes none itself);
    // false when there is no such row or nothing in it takes the keyboard.
    bool giveKeyboardToRow(const IndexPath &indexPath);

    Style m_style;
    TableViewDataSource *m_dataSource = nullptr;
    TableViewDelegate *m_delegate = nullptr;
    QWidget *m_content;
    QVBoxLayout *m_layout;
    QList<Section> m_sections;
    Colors m_colors;
    IndexPath m_keyboardRow;
};

} // namespace platform
