#include "shell/views/BrowserView.h"

#include "shell/views/ApplicationView.h"
#include "shell/views/Bar.h"
#include "shell/views/Button.h"
#include "shell/views/GradientFadeView.h"
#include "shell/views/MarginScrollView.h"
#include "shell/views/PaneItem.h"
#include "shell/views/Searchbar.h"

#include "platform/ui/TabOrder.h"
#include "shell/views/Titlebar.h"
#include "shell/views/Toolbar.h"
#include "shell/views/ViewAnimation.h"
#include "shell/views/ViewNotifications.h"
#include "shell/views/ViewSettings.h"

#include "platform/NotificationCenter.h"
#include "platform/ui/gestures/GestureRecognizer.h"
#include "platform/ui/scroll/ScrollView.h"
#include "platform/ui/text/TextView.h"
#include "platform/ui/transitions/SlideTransition.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>

namespace shell {

namespace {

constexpr int transitionMs = 400;
// How long the reading time stays after a scroll that is no drag (a key, a jump) moved the text.
constexpr int ReadingTimeLingerMs = 1000;

// The frame of a title view's text field in the title view's own coordinates (the whole view when
// it holds none).
QRectF titleFieldFrame(const QWidget *titleView) {
    auto *field = qobject_cast<QLineEdit *>(titleView->focusProxy());
    if (!field) {
        field = titleView->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
    }
    return field ? QRectF(field->geometry()) : QRectF(titleView->rect());
}

void setGeometryIfDifferent(QWidget *widget, const QRectF &frame) {
    const QRect rect = frame.toRect();
    if (widget->geometry() != rect) {
        widget->setGeometry(rect);
    }
}

void applyFade(QWidget *fade, const PaneLayout::Fade &action) {
    switch (action.action) {
    case PaneLayout::Fade::Action::Keep:
        break;
    case PaneLayout::Fade::Action::Hide:
        fade->hide();
        break;
    case PaneLayout::Fade::Action::Show:
        setGeometryIfDifferent(fade, action.frame);
        fade->show();
        break;
    }
}

// The invisible strip along the top edge that scrolls the content to its top when clicked. It is
// a button to a screen reader, pressed through its action; the keyboard has its own keys for the
// top and passes it by. Named after what it scrolls, as both panes have one.
class ScrollToTopStrip : public QAbstractButton {
public:
    explicit ScrollToTopStrip(BrowserView *pane)
        : QAbstractButton(pane) {
        setFocusPolicy(Qt::NoFocus);
        connect(this, &QAbstractButton::clicked, pane, &BrowserView::statusBarReplacementTapped);
    }

protected:
    void paintEvent(QPaintEvent *) override {}
};

} // namespace

BrowserView::BrowserView(QWidget *parent)
    : QWidget(parent)
    , m_titlebar(nullptr)
    , m_searchbar(nullptr)
    , m_toolbar(nullptr)
    , m_headerFade(nullptr)
    , m_toolbarFade(nullptr)
    , m_contentWrapper(nullptr)
    , m_scroller(nullptr)
    , m_statusLabel(nullptr) {
    setAutoFillBackground(true);
    refreshFromDefaults();

    m_contentWrapper = new QWidget(this);
    m_searchbar = new Searchbar(this);
    m_titlebar = new Titlebar(this);
    m_toolbar = new Toolbar(this);
    auto *swipes = new platform::GestureRecognizer(m_toolbar);
    connect(swipes, &platform::GestureRecognizer::swipedRight, this,
            &BrowserView::handleSwipeRight);
    connect(swipes, &platform::GestureRecognizer::swipedLeft, this, &BrowserView::handleSwipeLeft);
    m_headerFade = new GradientFadeView(this);
    m_toolbarFade = new GradientFadeView(this);
    m_toolbarFade->setFlipped(true);
    m_scroller = new ScrollerView(this, this);
    m_scroller->setGeometry(rect());
    m_statusLabel = new QLabel(this);
    m_statusLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_statusLabel->hide();
    m_readingTimeLinger.setSingleShot(true);
    m_readingTimeLinger.setInterval(ReadingTimeLingerMs);
    connect(&m_readingTimeLinger, &QTimer::timeout, this, &BrowserView::readingTimeLingerEnded);
    m_searchbar->hide();
    refreshFromDefaults();
}

BrowserView::~BrowserView() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (m_contentView) {
        m_contentView->model()->setDelegate(nullptr);
    }
    if (m_leftMargin) {
        m_leftMargin->model()->setDelegate(nullptr);
        m_rightMargin->model()->setDelegate(nullptr);
    }
}

void BrowserView::refreshFromDefaults() {
    const ViewSettings &settings = ViewSettings::of(this);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, settings.paper());
    setPalette(palette);
    if (m_statusLabel) {
        QPalette labelPalette = m_statusLabel->palette();
        labelPalette.setColor(QPalette::WindowText, settings.inkByPercent(0.55));
        m_statusLabel->setPalette(labelPalette);
        m_statusLabel->setFont(settings.font());
    }
    if (m_titlebar) {
        layoutNow();
    }
}

void BrowserView::setPadding(const QMarginsF &padding) {
    if (padding != m_padding) {
        m_padding = padding;
        layoutNow();
    }
}

void BrowserView::setKeptClear(double height) {
    if (height != m_keptClear) {
        m_keptClear = height;
        layoutNow();
    }
}

void BrowserView::setHeaderBarsScroll(bool scroll) {
    m_headerBarsScroll = scroll;
    layoutNow();
    updateTitleBarDrawBottomDivider();
}

void BrowserView::setIsPrimaryBrowser(bool primary) {
    m_isPrimary = primary;
}

void BrowserView::updateTitleBarDrawBottomDivider() {
    if (!ViewSettings::of(this).deviceTraits(this).fullScreenPad()) {
        return;
    }
    if (m_headerBarsScroll && !m_contentView) {
        return;
    }
    const bool textContent = m_contentView && m_contentView->isTextView();
    m_titlebar->setDrawBottomDivider(!(m_headerBarsScroll && textContent));
}

platform::ScrollModel *BrowserView::contentModel() const {
    return m_contentView ? m_contentView->model() : nullptr;
}

platform::ScrollModel *BrowserView::leftModel() const {
    return m_leftMargin ? m_leftMargin->model() : nullptr;
}

platform::ScrollModel *BrowserView::rightModel() const {
    return m_rightMargin ? m_rightMargin->model() : nullptr;
}

bool BrowserView::isContent(const platform::ScrollModel *model) const {
    return model && model == contentModel();
}

platform::ScrollModel *BrowserView::activeModel() const {
    const auto moving = [](const platform::ScrollModel *model) {
        return model && (model->isTracking() || model->isDragging());
    };
    if (moving(contentModel())) {
        return contentModel();
    }
    if (moving(leftModel())) {
        return leftModel();
    }
    if (moving(rightModel())) {
        return rightModel();
    }
    return contentModel();
}

void BrowserView::setViewController(PaneItem *item, bool editingPath, bool animated, bool isPush) {
    if (item == m_current) {
        return;
    }
    const ViewSettings &settings = ViewSettings::of(this);
    if (!item) {
        if (m_current) {
            m_current->viewWillDisappear(animated);
        }
        setContentView(nullptr);
        m_toolbar->setToolbarItems({}, false);
        m_toolbar->hide();
        if (settings.deviceTraits(this).isPad) {
            m_searchbar->hide();
        }
        m_current = nullptr;
        layoutNow();
        return;
    }
    ViewAdditions::refreshSelfAndSubviewsFromDefaults(item->paneContentView());
    ViewAdditions::refreshSelfAndSubviewsFromDefaults(item->paneTitleView());
    if (m_current) {
        m_current->viewWillDisappear(animated);
    }
    using Kind = platform::SlideTransition::Kind;
    const Kind kind = isPush ? Kind::PushFromRight : Kind::PushFromLeft;
    platform::SlideTransition *titleSlide = nullptr;
    platform::SlideTransition *searchSlide = nullptr;
    platform::SlideTransition *contentSlide = nullptr;
    if (animated && ViewAnimation::enabled()) {
        titleSlide =
            platform::SlideTransition::prepare(m_titlebar, QStringLiteral("SwitchTitleBar"));
        searchSlide =
            platform::SlideTransition::prepare(m_searchbar, QStringLiteral("SwitchSearchBar"));
        contentSlide = platform::SlideTransition::prepare(m_contentWrapper,
                                                          QStringLiteral("SwitchContentView"));
    }
    m_titlebar->setPathViewWrapper(item->paneTitleView(), editingPath);
    m_searchbar->setSearchView(item->paneSearchView());
    item->viewWillAppear(false);
    setContentView(item->paneContentView());
    if (settings.deviceTraits(this).isPad) {
        const bool textContent = !item->paneContentView() || item->paneContentView()->isTextView();
        m_searchbar->setHidden(textContent || item->paneSearchText().isEmpty());
    }
    const QList<QWidget *> items = item->paneToolbarItems();
    if (m_toolbar->isHidden() != items.isEmpty()) {
        m_toolbar->setHidden(items.isEmpty());
    }
    m_toolbar->setToolbarItems(items, animated);
    m_current = item;
    if (settings.isLocalDocument(this)) {
        item->saveOpenPathsState();
    }
    updateTitleBarDrawBottomDivider();
    layoutNow();
    for (platform::SlideTransition *slide : {titleSlide, searchSlide, contentSlide}) {
        if (slide) {
            slide->commit(kind, transitionMs);
        }
    }
    item->viewDidLoad();
}

void BrowserView::makeMarginViews() {
    m_leftMargin = new MarginScrollView(this);
    m_rightMargin = new MarginScrollView(this);
    for (MarginScrollView *margin : {m_leftMargin, m_rightMargin}) {
        margin->setGeometry(rect());
        margin->model()->setDelegate(this);
        connect(margin, &MarginScrollView::singleTap, this,
                [this](MarginScrollView *m, double y) { marginTapped(m, y, false); });
        connect(margin, &MarginScrollView::doubleTap, this,
                [this](MarginScrollView *m, double y) { marginTapped(m, y, true); });
        connect(margin, &MarginScrollView::swipedRight, this, &BrowserView::handleSwipeRight);
        connect(margin, &MarginScrollView::swipedLeft, this, &BrowserView::handleSwipeLeft);
        margin->show();
    }
}

void BrowserView::setContentView(platform::ScrollView *view) {
    if (m_contentView == view) {
        return;
    }
    if (platform::ScrollView *old = m_contentView) {
        disconnect(old, nullptr, this, nullptr);
        old->model()->setDelegate(m_originalDelegate);
        old->hide();
        old->setParent(nullptr);
        m_originalDelegate = nullptr;
    }
    // The time left was the old content's.
    hideReadingTime();
    m_contentView = view;
    if (view) {
        m_originalDelegate = view->model()->delegate();
        view->model()->setDelegate(this);
        if (auto *text = qobject_cast<platform::TextView *>(view)) {
            connect(text, &platform::TextView::editingEnded, this,
                    &BrowserView::contentDidEndEditing);
        }
        view->setParent(m_contentWrapper);
        view->setGeometry(m_contentWrapper->rect());
        if (!m_leftMargin) {
            makeMarginViews();
        }
        for (MarginScrollView *margin : {m_leftMargin, m_rightMargin}) {
            margin->model()->setBounces(view->model()->bounces());
            margin->model()->setAlwaysBounceVertical(view->model()->alwaysBounceVertical());
        }
        view->show();
        m_scroller->updateFromScrollView(view->model(), false);
    }
    layoutNow();
}

void BrowserView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutNow();
}

bool BrowserView::event(QEvent *event) {
    if (event->type() == QEvent::ParentChange) {
        observeKeyboard(parentWidget() != nullptr);
    }
    return QWidget::event(event);
}

void BrowserView::observeKeyboard(bool observe) {
    auto &center = platform::NotificationCenter::defaultCenter();
    if (observe == m_observingKeyboard) {
        return;
    }
    m_observingKeyboard = observe;
    if (!observe) {
        center.removeObserver(this, KeyboardWillShowNotification);
        center.removeObserver(this, KeyboardWillHideNotification);
        return;
    }
    center.addObserver(this, KeyboardWillShowNotification,
                       [this](const platform::Notification &) { layoutNow(); });
    center.addObserver(this, KeyboardWillHideNotification,
                       [this](const platform::Notification &) { layoutNow(); });
}

void BrowserView::layoutNow() {
    if (m_performingLayout) {
        return;
    }
    m_performingLayout = true;
    if (m_leftMargin) {
        m_leftMargin->model()->setDelegate(nullptr);
        m_rightMargin->model()->setDelegate(nullptr);
    }
    ViewSettings &settings = ViewSettings::of(this);
    const DeviceTraits traits = settings.deviceTraits(this);

    PaneLayout::Input in;
    in.size = size();
    in.traits = traits;
    in.statusBarHeight = settings.statusBarHidden() ? 0 : settings.statusBarHeight();
    in.statusBarHidden = settings.statusBarHidden();
    in.keyboardHeight = settings.keyboardState().keyboardHeight;
    in.padding = m_padding;
    in.leading = settings.leading();
    in.barHeight = m_titlebar->sizeThatFits(size()).height();
    in.toolbarHeight = m_toolbar->sizeThatFits(size()).height();
    in.searchShown = !m_searchbar->isHidden();
    in.toolbarShown = !m_toolbar->isHidden();
    in.toolbarCurrentHeight = m_toolbar->height();
    in.headerBarsScroll = m_headerBarsScroll;
    in.hasContent = m_contentView != nullptr;
    in.contentIsText = m_contentView && m_contentView->isTextView();
    in.keptClear = m_keptClear;
    if (m_contentView) {
        in.currentContentInsets = m_contentView->model()->contentInset();
        in.contentOffsetY = m_contentView->model()->contentOffset().y();
    }
    const PaneLayout layout = PaneLayout::compute(in);
    m_lastLayout = layout;

    m_titlebar->setHidden(!layout.titleShown);
    if (layout.titleShown) {
        m_titlebar->setPadding(layout.titlePadding);
    } else {
        m_searchbar->setPadding(layout.searchPadding);
    }
    if (in.toolbarShown) {
        m_toolbar->setPadding(layout.toolbarPadding);
    }
    if (m_contentView) {
        platform::ScrollModel *model = m_contentView->model();
        if (layout.contentInsetsChanged) {
            model->setContentInset(layout.contentInsets);
            if (layout.resetOffset) {
                model->setContentOffset(QPointF(0, layout.contentOffsetY));
            }
        }
        setGeometryIfDifferent(m_contentWrapper, layout.wrapper);
        if (m_contentView->geometry() != m_contentWrapper->rect()) {
            m_contentView->setGeometry(m_contentWrapper->rect());
        }
        const std::pair<MarginScrollView *, QRectF> margins[] = {
            {m_leftMargin, layout.leftMargin}, {m_rightMargin, layout.rightMargin}};
        for (const auto &[margin, frame] : margins) {
            setGeometryIfDifferent(margin, frame);
            margin->model()->setContentSize(QSizeF(margin->width(), model->contentSize().height()));
            margin->model()->setContentInset(layout.contentInsets);
            margin->model()->setContentOffset(model->contentOffset());
            margin->lower();
        }
    }
    if (layout.titleShown) {
        setGeometryIfDifferent(m_titlebar, layout.titleFrame);
    } else {
        setGeometryIfDifferent(m_searchbar, layout.searchFrame);
    }
    applyFade(m_headerFade, layout.headerFade);
    if (in.toolbarShown) {
        setGeometryIfDifferent(m_toolbar, layout.toolbarFrame);
    }
    applyFade(m_toolbarFade, layout.toolbarFade);
    setGeometryIfDifferent(m_scroller, layout.scrollerFrame);

    if (QWidget *title = m_titlebar->pathViewWrapper()) {
        m_statusLabel->setGeometry(
            PaneLayout::statusLabelFrame(titleFieldFrame(title)).toAlignedRect());
    }

    if (settings.statusBarHidden()) {
        if (!m_statusBarReplacement) {
            m_statusBarReplacement = new ScrollToTopStrip(this);
            m_statusBarReplacement->show();
        }
        m_statusBarReplacement->setGeometry(0, int(in.statusBarHeight), width(), 20);
        const bool document = m_contentView && m_contentView->isTextView();
        const QString name = document
                                 ? QCoreApplication::translate("Kelvora", "Scroll Document to Top")
                                 : QCoreApplication::translate("Kelvora", "Scroll Folder to Top");
        if (m_statusBarReplacement->accessibleName() != name)
            m_statusBarReplacement->setAccessibleName(name);
        updateStatusBarReplacementUserInteractionStatus();
    } else if (m_statusBarReplacement) {
        delete m_statusBarReplacement;
        m_statusBarReplacement = nullptr;
    }

    // Back to front: margins, wrapper, bars, fades, scroller, label, strip.
    m_contentWrapper->raise();
    m_searchbar->raise();
    m_titlebar->raise();
    m_toolbar->raise();
    m_headerFade->raise();
    m_toolbarFade->raise();
    m_scroller->raise();
    m_statusLabel->raise();
    if (m_statusBarReplacement) {
        m_statusBarReplacement->raise();
    }
    if (m_leftMargin) {
        m_rightMargin->lower();
        m_leftMargin->stackUnder(m_contentWrapper);
        m_leftMargin->model()->setDelegate(this);
        m_rightMargin->model()->setDelegate(this);
    }
    m_performingLayout = false;
}

void BrowserView::updateStatusBarReplacementUserInteractionStatus() {
    if (!m_statusBarReplacement) {
        return;
    }
    const bool titleClear =
        m_titlebar->isHidden() ||
        m_titlebar->geometry().bottom() + 1 < m_statusBarReplacement->geometry().bottom() + 1;
    // A search bar scrolled up under the strip keeps its buttons and field.
    const bool searchClear = m_searchbar->isHidden() || !m_searchbar->geometry().intersects(
                                                            m_statusBarReplacement->geometry());
    m_statusBarReplacement->setAttribute(Qt::WA_TransparentForMouseEvents,
                                         !(titleClear && searchClear));
}

void BrowserView::statusBarReplacementTapped() {
    if (m_contentView && m_contentView->scrollsToTop()) {
        platform::ScrollModel *model = m_contentView->model();
        model->setContentOffset(QPointF(0, -model->contentInset().top()), true);
    }
}

QString BrowserView::readingTimeText(int minutes) {
    return QCoreApplication::translate("Kelvora", "%1 mins left").arg(minutes);
}

void BrowserView::contentDidEndEditing() {
    if (ViewSettings::shared().readingTimeEnabled()) {
        showReadingTime(false);
    }
}

void BrowserView::showReadingTime(bool requireWords) {
    auto *source = dynamic_cast<ReadingTimeSource *>(m_contentView.data());
    if (!source) {
        return;
    }
    m_statusLabel->show();
    m_statusLabel->raise();
    if (!requireWords || source->readingTimeWordCount() != 0) {
        m_statusLabel->setText(readingTimeText(source->remainingReadingMinutes()));
    }
}

void BrowserView::hideReadingTime() {
    m_readingTimeLinger.stop();
    m_statusLabel->hide();
}

void BrowserView::readingTimeLingerEnded() {
    // A drag takes the label away when it ends; any other scroll has ended once the content has
    // been still for a moment.
    const platform::ScrollModel *content = contentModel();
    if (content && (content->isTracking() || content->isAnimatingScroll())) {
        return;
    }
    m_statusLabel->hide();
}

void BrowserView::updateScrollViews(platform::ScrollModel *leader,
                                    platform::ScrollModel *dependent1,
                                    platform::ScrollModel *dependent2) {
    if (!leader) {
        return;
    }
    const QPointF offset = leader->contentOffset();
    if (leader->isTracking() || leader->isDragging() || m_scroller->isTracking()) {
        m_scroller->updateFromScrollView(leader, !m_performingLayout);
    }
    for (platform::ScrollModel *dependent : {dependent1, dependent2}) {
        if (dependent) {
            // A finger on the leader stops whatever the dependent was doing on its own.
            if (leader->isTracking()) {
                dependent->stopMotion();
            }
            dependent->setContentOffset(offset);
        }
    }
}

void BrowserView::rideTitleBar() {
    if (!m_headerBarsScroll || m_titlebar->isHidden() || !m_contentView) {
        return;
    }
    const platform::ScrollModel *model = m_contentView->model();
    QRect frame = m_titlebar->geometry();
    const double y =
        PaneLayout::ridingTitleY(model->contentOffset().y(), model->contentInset().top());
    frame.moveTop(int(std::floor(y)));
    if (frame != m_titlebar->geometry()) {
        m_titlebar->setGeometry(frame);
    }
}

void BrowserView::scrollViewDidScroll(platform::ScrollModel *model) {
    if (isContent(model)) {
        if (m_originalDelegate) {
            m_originalDelegate->scrollViewDidScroll(model);
        }
        if (ViewSettings::of(this).readingTimeEnabled() && m_contentView->isTextView()) {
            showReadingTime(true);
            m_readingTimeLinger.start();
        }
    }
    platform::ScrollModel *content = contentModel();
    platform::ScrollModel *left = leftModel();
    platform::ScrollModel *right = rightModel();
    const auto moving = [](const platform::ScrollModel *m) {
        return m && (m->isTracking() || m->isDragging());
    };
    if (moving(content) || (!moving(left) && !moving(right) && model == content)) {
        updateScrollViews(content, left, right);
    } else if (moving(left) || (!moving(right) && model == left)) {
        updateScrollViews(left, content, right);
    } else if (moving(right) || model == right) {
        updateScrollViews(right, left, content);
    }
    rideTitleBar();
    updateStatusBarReplacementUserInteractionStatus();
}

void BrowserView::scrollViewWillBeginDragging(platform::ScrollModel *model) {
    if (isContent(model) && m_originalDelegate) {
        m_originalDelegate->scrollViewWillBeginDragging(model);
    }
    if (platform::ScrollModelDelegate *text = contentTextView()) {
        text->scrollViewWillBeginDragging(model);
    }
}

void BrowserView::scrollViewDidEndDragging(platform::ScrollModel *model, bool willDecelerate) {
    if (isContent(model)) {
        hideReadingTime();
        if (m_originalDelegate) {
            m_originalDelegate->scrollViewDidEndDragging(model, willDecelerate);
        }
    }
    if (platform::ScrollModelDelegate *text = contentTextView()) {
        text->scrollViewDidEndDragging(model, willDecelerate);
    }
}

platform::ScrollModelDelegate *BrowserView::contentTextView() const {
    if (!m_contentView || !m_contentView->isTextView()) {
        return nullptr;
    }
    return dynamic_cast<platform::ScrollModelDelegate *>(m_contentView.data());
}

void BrowserView::scrollViewWillBeginScrollingAnimation(platform::ScrollModel *model) {
    if (isContent(model)) {
        m_performingScrollAnimation = true;
        if (m_originalDelegate) {
            m_originalDelegate->scrollViewWillBeginScrollingAnimation(model);
        }
    }
}

void BrowserView::scrollViewDidEndScrollingAnimation(platform::ScrollModel *model) {
    if (isContent(model)) {
        m_performingScrollAnimation = false;
        if (m_originalDelegate) {
            m_originalDelegate->scrollViewDidEndScrollingAnimation(model);
        }
    }
}

void BrowserView::marginTapped(MarginScrollView *margin, double y, bool doubleTap) {
    auto *receiver = dynamic_cast<MarginTapReceiver *>(m_contentView.data());
    if (!receiver) {
        return;
    }
    const bool isLeft = margin == m_leftMargin;
    if (doubleTap) {
        receiver->doubleTapInMarginLocation(y, isLeft);
    } else {
        receiver->singleTapInMarginLocation(y, isLeft);
    }
}

void BrowserView::handleSwipeRight() {
    ViewSettings &settings = ViewSettings::of(this);
    // Leaving focus mode works for every document kind: with an outside document shown there
    // is no focus button, so the swipe is the only way out.
    if (!settings.documentFocusMode()) {
        return;
    }
    if (auto *root = ApplicationView::rootViewOf(this)) {
        root->toggleDocumentFocusMode();
    }
    shrinkButtons();
}

void BrowserView::handleSwipeLeft() {
    ViewSettings &settings = ViewSettings::of(this);
    if (settings.documentFocusMode()) {
        return;
    }
    if (auto *root = ApplicationView::rootViewOf(this)) {
        root->toggleDocumentFocusMode();
    }
    shrinkButtons();
}

void BrowserView::shrinkButtons() {
    for (QWidget *item : m_toolbar->toolbarItems()) {
        if (auto *button = qobject_cast<Button *>(item)) {
            button->pressShrink();
        }
    }
}

QList<QWidget *> BrowserView::tabOrder() const {
    using namespace platform::TabOrder;
    return leftToRight(m_titlebar) + leftToRight(m_searchbar) + inFocusChain(m_contentWrapper) +
           leftToRight(m_toolbar);
}

} // namespace shell
