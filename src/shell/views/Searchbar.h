#pragma once

#include "shell/views/Bar.h"

namespace shell {

// The bar that hosts the current item's search field between an optional left and right
// button, centred vertically in what the buttons leave.
class Searchbar : public Bar {
    Q_OBJECT

public:
    explicit Searchbar(QWidget *parent = nullptr);

    QWidget *searchView() const { return m_searchView; }
    // Hosts view in place of the previous one; handing over the hosted view again keeps it.
    void setSearchView(QWidget *view);

    Button *leftButton() const { return m_left.button; }
    Button *rightButton() const { return m_right.button; }
    void setLeftButton(Button *button) { replaceEdgeButton(m_left, button); }
    void setRightButton(Button *button) { replaceEdgeButton(m_right, button); }

protected:
    void layoutContent() override;

private:
    QPointer<QWidget> m_searchView;
    EdgeButton m_left;
    EdgeButton m_right;
};

} // namespace shell
