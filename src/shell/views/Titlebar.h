#pragma once

#include "shell/views/Bar.h"

namespace shell {

// The bar above a pane's content: the current item's title view between an optional left and
// right button, centred where it fits so, else moved aside into the room the buttons leave.
class Titlebar : public Bar {
    Q_OBJECT

public:
    explicit Titlebar(QWidget *parent = nullptr);

    QWidget *pathViewWrapper() const { return m_pathViewWrapper; }
    // Hosts view (not owned) in place of the previous one; with becomeFirstResponder its
    // focus proxy (or the view) takes the focus. Handing over the hosted view again keeps it.
    void setPathViewWrapper(QWidget *view, bool becomeFirstResponder);

    Button *leftButton() const { return m_left.button; }
    Button *rightButton() const { return m_right.button; }
    // The bar takes the button; a replaced button is deleted.
    void setLeftButton(Button *button) { replaceEdgeButton(m_left, button); }
    void setRightButton(Button *button) { replaceEdgeButton(m_right, button); }

protected:
    void layoutContent() override;
    bool event(QEvent *event) override;

private:
    QPointer<QWidget> m_pathViewWrapper;
    EdgeButton m_left;
    EdgeButton m_right;
};

} // namespace shell
