#pragma once

#include "shell/views/Bar.h"

#include <QList>

namespace shell {

// The bottom bar of a pane: the current item's buttons separated by flexible spaces, spread
// over the bar's width.
class Toolbar : public Bar {
    Q_OBJECT

public:
    explicit Toolbar(QWidget *parent = nullptr);

    // A new flexible space: a hidden widget with an expanding horizontal size policy.
    static QWidget *flexibleSpace();
    static bool isFlexibleSpace(const QWidget *item);

    QList<QWidget *> toolbarItems() const;
    // The bar takes the items (the first and last are buttons); items of the old list that are
    // not in the new one are deleted.
    void setToolbarItems(const QList<QWidget *> &items);
    // The same, with a 0.4 s transition when animated: a fade between two rows, a reveal
    // towards the bottom when the row goes away, a move in from the top when a row comes.
    void setToolbarItems(const QList<QWidget *> &items, bool animated);

    // The image insets of the first and last item as they were when the list was set.
    QMarginsF leftInsets() const { return m_first.imageInsets; }
    QMarginsF rightInsets() const { return m_last.imageInsets; }

protected:
    void layoutContent() override;

private:
    QList<QPointer<QWidget>> m_items;
    BarLayout::ButtonSpec m_first;
    BarLayout::ButtonSpec m_last;
};

} // namespace shell
