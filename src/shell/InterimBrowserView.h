#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QHBoxLayout;
class QStackedLayout;

namespace shell {

class ItemViewController;

// The pane's view until the full browser pane view (bars, scroller, margins, fades) takes its
// place: a title bar with a left and a right button and the current item's view below it.
class InterimBrowserView : public QWidget {
    Q_OBJECT

public:
    explicit InterimBrowserView(QWidget *parent = nullptr);

    bool headerBarsScroll() const { return m_headerBarsScroll; }
    void setHeaderBarsScroll(bool scroll) { m_headerBarsScroll = scroll; }
    bool isPrimaryBrowser() const { return m_isPrimaryBrowser; }
    void setIsPrimaryBrowser(bool primary) { m_isPrimaryBrowser = primary; }

    // Shows item (or nothing): the previous item is told it disappears, the new one that it will
    // appear, its view is installed and it is told its view is in place.
    void setViewController(ItemViewController *item, bool editingPath, bool animated, bool isPush);
    ItemViewController *viewController() const { return m_item; }

    QWidget *leftButton() const { return m_leftButton; }
    // The bar takes the button; a replaced one is deleted.
    void setLeftButton(QWidget *button);
    QWidget *rightButton() const { return m_rightButton; }
    void setRightButton(QWidget *button);

    bool isSearchbarHidden() const { return m_searchbarHidden; }
    void setSearchbarHidden(bool hidden) { m_searchbarHidden = hidden; }

    QString shownTitle() const;

private:
    void replaceButton(QPointer<QWidget> &slot, QWidget *button, int index);
    void showTitle();

    QPointer<ItemViewController> m_item;
    QHBoxLayout *m_barLayout = nullptr;
    QLabel *m_title = nullptr;
    QStackedLayout *m_content = nullptr;
    QPointer<QWidget> m_leftButton;
    QPointer<QWidget> m_rightButton;
    bool m_headerBarsScroll = true;
    bool m_isPrimaryBrowser = false;
    bool m_searchbarHidden = true;
};

} // namespace shell
