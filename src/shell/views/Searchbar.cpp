#include "shell/views/Searchbar.h"

#include "shell/views/Button.h"

#include <QCoreApplication>

namespace shell {

Searchbar::Searchbar(QWidget *parent)
    : Bar(parent) {
    setDrawTopDivider(false);
    setDrawBottomDivider(true);
}

void Searchbar::setSearchView(QWidget *view) {
    if (view == m_searchView) {
        return;
    }
    if (view) {
        if (view->accessibleName().isEmpty()) {
            view->setAccessibleName(QCoreApplication::translate("Kelvora", "Search"));
        }
        view->setParent(this);
        view->show();
    }
    if (QWidget *old = m_searchView) {
        old->hide();
        old->setParent(nullptr);
    }
    m_searchView = view;
    layoutNow();
}

void Searchbar::layoutContent() {
    const auto placed =
        BarLayout::placeEdgeButtons(rect(), padding(), m_left.spec(), m_right.spec());
    applyEdgeButtons(placed, m_left, m_right);
    if (m_searchView) {
        const QRect frame =
            BarLayout::searchFrame(placed.remaining, m_searchView->height()).toRect();
        if (frame != m_searchView->geometry()) {
            m_searchView->setGeometry(frame);
        }
    }
}

} // namespace shell
