#pragma once

#include <QWidget>

class PathView;

namespace shell {
class Button;
}

// The title view of an item: the title field with an invisible button over it that opens the
// item's menu, except while the title is being edited.
class PathViewWrapper : public QWidget {
    Q_OBJECT

public:
    explicit PathViewWrapper(QWidget *parent = nullptr);

    PathView *pathView() const { return m_pathView; }
    shell::Button *popupMenuButton() const { return m_popupMenuButton; }

    void pathViewBecommingFirstResponder();
    void pathViewResigningFirstResponder();
    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutContents();

    PathView *m_pathView;
    shell::Button *m_popupMenuButton;
};
