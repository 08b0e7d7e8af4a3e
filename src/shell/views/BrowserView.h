#pragma once

#include "shell/views/PaneLayout.h"
#include "shell/views/ScrollerView.h"
#include "shell/views/ViewAdditions.h"

#include "platform/ui/scroll/ScrollView.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace shell {

class GradientFadeView;
class MarginScrollView;
class PaneItem;
class Searchbar;
class Titlebar;
class Toolbar;

// The view of one browser pane: title, search and tool bars with fades, the current item's
// scrolling content in a clipping wrapper, two margin views that scroll with the content, the
// scroller and the reading-time label. While an item's content is shown the pane is its scroll
// delegate and passes each call on to the delegate the content had.
class BrowserView : public QWidget,
                    public Refreshable,
                    public Padded,
                    public ScrollerHost,
                    public platform::ScrollModelDelegate {
    Q_OBJECT

public:
    explicit BrowserView(QWidget *parent = nullptr);
    ~BrowserView() override;

    QMarginsF padding() const override { return m_padding; }
    void setPadding(const QMarginsF &padding);
    // How far up from the bottom the text shown is kept away: the root view has a place there.
    double keptClear() const { return m_keptClear; }
    void setKeptClear(double height);

    Titlebar *titlebar() const { return m_titlebar; }
    Searchbar *searchbar() const { return m_searchbar; }
    Toolbar *toolbar() const { return m_toolbar; }
    GradientFadeView *headerFade() const { return m_headerFade; }
    GradientFadeView *toolbarFade() const { return m_toolbarFade; }
    ScrollerView *scrollerView() const { return m_scroller; }
    QLabel *statusLabel() const { return m_statusLabel; }
    // The controls Tab reaches in this pane, in order: the title bar's left to right, the
    // search field, the content's, the tool bar's left to right.
    QList<QWidget *> tabOrder() const;
    QWidget *contentWrapper() const { return m_contentWrapper; }
    MarginScrollView *leftMarginScrollView() const { return m_leftMargin; }
    MarginScrollView *rightMarginScrollView() const { return m_rightMargin; }
    QWidget *statusBarReplacement() const { return m_statusBarReplacement; }

    bool headerBarsScroll() const { return m_headerBarsScroll; }
    void setHeaderBarsScroll(bool scroll);
    bool isPrimaryBrowser() const { return m_isPrimary; }
    void setIsPrimaryBrowser(bool primary);
    bool isPerformingLayout() const { return m_performingLayout; }
    bool performingScrollAnimation() const override { return m_performingScrollAnimation; }

    // Makes item current (nothing happens when it already is); not owned, the pane's
    // controller keeps its items. editingPath: the item was just made and its title takes the
    // focus for renaming.
    void setViewController(PaneItem *item, bool editingPath, bool animated, bool isPush);
    PaneItem *currentViewController() const { return m_current; }

    platform::ScrollView *contentView() const { return m_contentView; }
    void setContentView(platform::ScrollView *view);

    // ScrollerHost
    platform::ScrollModel *contentModel() const override;
    platform::ScrollModel *activeModel() const override;

    void updateTitleBarDrawBottomDivider();
    void refreshFromDefaults() override;
    void layoutNow();
    // The frames and insets of the last layout pass.
    const PaneLayout &lastLayout() const { return m_lastLayout; }

    void handleSwipeRight();
    void handleSwipeLeft();
    void shrinkButtons();
    void statusBarReplacementTapped();
    void updateStatusBarReplacementUserInteractionStatus();

    // platform::ScrollModelDelegate
    void scrollViewDidScroll(platform::ScrollModel *model) override;
    void scrollViewWillBeginDragging(platform::ScrollModel *model) override;
    void scrollViewDidEndDragging(platform::ScrollModel *model, bool willDecelerate) override;
    void scrollViewWillBeginScrollingAnimation(platform::ScrollModel *model) override;
    void scrollViewDidEndScrollingAnimation(platform::ScrollModel *model) override;

    // The content (a text view) ended editing: the reading time is shown, whatever the count.
    void contentDidEndEditing();

    // The reading-time text for a number of minutes.
    static QString readingTimeText(int minutes);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void makeMarginViews();
    void marginTapped(MarginScrollView *margin, double y, bool doubleTap);
    void showReadingTime(bool requireWords);
    void hideReadingTime();
    void readingTimeLingerEnded();
    // The content view when it is a text view that hears of drags (null otherwise).
    platform::ScrollModelDelegate *contentTextView() const;
    void updateScrollViews(platform::ScrollModel *leader, platform::ScrollModel *dependent1,
                           platform::ScrollModel *dependent2);
    void rideTitleBar();
    void observeKeyboard(bool observe);
    platform::ScrollModel *leftModel() const;
    platform::ScrollModel *rightModel() const;
    bool isContent(const platform::ScrollModel *model) const;

    QMarginsF m_padding;
    double m_keptClear = 0;
    Titlebar *m_titlebar;
    Searchbar *m_searchbar;
    Toolbar *m_toolbar;
    GradientFadeView *m_headerFade;
    GradientFadeView *m_toolbarFade;
    QWidget *m_contentWrapper;
    ScrollerView *m_scroller;
    QLabel *m_statusLabel;
    // Restarted by every scroll of the content: when it runs out the scroll has ended and the
    // reading time leaves.
    QTimer m_readingTimeLinger;
    QWidget *m_statusBarReplacement = nullptr;
    MarginScrollView *m_leftMargin = nullptr;
    MarginScrollView *m_rightMargin = nullptr;
    QPointer<platform::ScrollView> m_contentView;
    platform::ScrollModelDelegate *m_originalDelegate = nullptr;
    PaneItem *m_current = nullptr;
    bool m_headerBarsScroll = true;
    bool m_isPrimary = false;
    bool m_performingLayout = false;
    bool m_performingScrollAnimation = false;
    bool m_observingKeyboard = false;
    PaneLayout m_lastLayout;
};

} // namespace shell
