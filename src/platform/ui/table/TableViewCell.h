#pragma once

#include "platform/ui/table/TableView.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

namespace platform {

// One row of a TableView: an optional image and a text label on the left of a content view, an
// accessory mark at the right edge, and a highlight while selected. Subclasses add their controls
// to contentView() and place them in layoutSubviews().
class TableViewCell : public QWidget {
    Q_OBJECT

public:
    enum class Style { Default, Value1 };
    enum class AccessoryType {
        None = 0,
        DisclosureIndicator = 1,
        DetailDisclosureButton = 2,
        Checkmark = 3
    };
    enum class SelectionStyle { None = 0, Default = 1 };

    static constexpr int IndentationWidth = 10;

    explicit TableViewCell(Style style = Style::Default, const QString &reuseIdentifier = {},
                           QWidget *parent = nullptr);
    ~TableViewCell() override;

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    QWidget *contentView() const { return m_contentView; }
    QLabel *textLabel() const { return m_textLabel; }
    QLabel *imageView() const { return m_imageView; }

    AccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(AccessoryType type);
    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style);
    int indentationLevel() const { return m_indentationLevel; }
    void setIndentationLevel(int level);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected, bool animated = false);

    // The table that shows the cell (null before it is placed).
    TableView *tableView() const { return m_tableView; }

    // The control that takes the keyboard in the row's place (a switch, a stepper, a field) when
    // the row does not take it itself; null when there is none.
    QWidget *control() const;

    // The colours of the cell: background, text and accessory marks.
    void setColors(const QColor &background, const QColor &text, const QColor &accessory,
                   const QColor &selection);

protected:
    // Places the image, the label and the content view; subclasses run it, then place their
    // controls.
    virtual void layoutSubviews();

    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class TableView;
    int accessoryWidth() const;
    void activate();

    QString m_reuseIdentifier;
    QWidget *m_contentView;
    QLabel *m_textLabel;
    QLabel *m_imageView;
    AccessoryType m_accessoryType = AccessoryType::None;
    SelectionStyle m_selectionStyle = SelectionStyle::Default;
    int m_indentationLevel = 0;
    bool m_selected = false;
    bool m_pressed = false;
    QPointer<TableView> m_tableView;
    QColor m_background;
    QColor m_accessoryColor;
    QColor m_selectionColor;
};

} // namespace platform
