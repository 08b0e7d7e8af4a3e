#pragma once

#include <QTextEdit>

namespace platform {

class TextView;

// The QTextEdit inside a TextView. It edits and lays out the text; the TextView decides where it
// scrolls, draws around the text, makes its edit menu and hears of focus changes and drops. Wheel
// turns go up to the TextView, whose scroll model owns the offset.
class TextEditSurface : public QTextEdit {
    Q_OBJECT

public:
    explicit TextEditSurface(TextView *owner);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool insertsParagraphIntoEmptyLine(QKeyEvent *event);
    static bool isModifierAlone(const QKeyEvent *event);
    static bool opensEditMenu(const QKeyEvent *event);
    void showEditMenu(const QPoint &viewportPosition, const QPoint &globalPosition);
    void keepTextOnOnePage();

    TextView *m_owner;
};

} // namespace platform
