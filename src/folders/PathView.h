#pragma once

#include "shell/views/ViewAdditions.h"

#include <QImage>
#include <QLineEdit>

class PathViewController;

// The title field: while idle it draws the item's title centred (in capitals when all-caps
// headings are on) with a small pull-down arrow after it; while renaming it is a plain field.
class PathView : public QLineEdit, public shell::Refreshable {
    Q_OBJECT

public:
    explicit PathView(QWidget *parent = nullptr);

    void setController(PathViewController *controller) { m_controller = controller; }
    bool isEditing() const { return m_editing; }

    void refreshFromDefaults() override;
    void selectAllWithNoMenuController(QObject *sender = nullptr);
    // The text as drawn while idle.
    QString drawnTitle() const;
    // The title as shown while idle: elided when the field is too narrow for it.
    QString shownTitle() const;
    // Where the arrow goes, for a width of the field.
    QRectF rightViewRectForBounds(const QRectF &bounds) const;
    // As wide as the idle title needs to show whole with its arrow.
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // What the idle title leaves beside its text: room for the arrow after the centred title.
    static constexpr int IdleTitleMargin = 30;

    PathViewController *m_controller = nullptr;
    QImage m_arrow;
    bool m_editing = false;
};
