#include "NextTurn.h"
#include "ViewTestSupport.h"

#include "shell/views/ApplicationView.h"
#include "shell/views/BrowserView.h"
#include "shell/views/GradientFadeView.h"
#include "shell/views/LiveWordCountDisplay.h"
#include "shell/views/MarginScrollView.h"
#include "shell/views/MenuLayout.h"
#include "shell/views/MenuView.h"
#include "shell/views/PressIndicatorView.h"
#include "shell/views/ScrollerView.h"
#include "shell/views/Searchbar.h"
#include "shell/views/TextViewAdditions.h"
#include "shell/views/Titlebar.h"
#include "shell/views/Toolbar.h"
#include "shell/views/ViewNotifications.h"

#include "platform/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/keyboard/KeyboardTracker.h"
#include "platform/ui/transitions/SlideTransition.h"

#include <QFontMetricsF>
#include <QListWidget>
#include <QTest>
#include <QTextBlock>

using namespace shell;

namespace {

// Collects the names of the view notifications posted while it lives.
class NotificationLog : public QObject {
public:
    NotificationLog() {
        for (const QString &name :
             {KeyboardWillShowNotification, KeyboardWillHideNotification,
              DocumentFocusModeAnimationWillStart, DocumentFocusModeAnimationDidStop}) {
            platform::NotificationCenter::defaultCenter().addObserver(
                this, name, [this](const platform::Notification &n) { names << n.name; });
        }
    }
    QStringList names;
};

struct RootFixture {
    explicit RootFixture(SettingsScope &scope, const DeviceTraits &traits, QSize size) {
        scope.settings.setDeviceTraits(traits);
        scope.settings.setLeading(23);
        root = std::make_unique<ApplicationView>();
        primary = new BrowserView;
        secondary = new BrowserView;
        root->setPrimaryView(primary);
        root->setSecondaryView(secondary);
        root->resize(size);
        root->show();
    }
    std::unique_ptr<ApplicationView> root;
    BrowserView *primary;
    BrowserView *secondary;
};

} // namespace

class ViewsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The executable runs with KELVORA_ANIMATIONS=1 so that the tests of animated transitions
    // can switch animations on; every other test runs with them off.
    void init() { platform::Animation::setAnimationsEnabled(false); }

    void paneSwitchesItemsAndForwardsScrollCalls();
    void animatedPushSlidesBarsAndContentTogether();
    void searchBarAndToolbarFollowTheItem();
    void focusModeTogglesPanesButtonAndNotifications();
    void focusModeOnAPhoneKeepsTheLayout();
    void focusModeCanBeLeftWithAnOutsideDocument();
    void hiddenSecondaryPaneIsNotLaidOut();
    void keyboardShowAndHideAndSkipping();
    void barsKeepAViewHandedOverAgain();
    void buttonTintsOncePerColour();
    void pressIndicatorIsSharedPerWindow();
    void marginTapsReachTheContent();
    void scrollerFollowsAndFadesAndDrags();
    void unanimatedScrollEndsTheScrollAnimation();
    void popupMenuChoosesAndCloses();
    void menuTextFitsItsRow();
    void popupShowingNeverWrapsAndReopeningKeepsRows();
    void statusLabelSitsBesideTheTitle();
    void toolbarSwipesToggleFocusMode();
    void viewTreeWalks();
    void typewriterScrollingAndCaretPlacement();
};

void ViewsTest::paneSwitchesItemsAndForwardsScrollCalls() {
    SettingsScope scope;
    scope.settings.setDeviceTraits(padTraits());
    BrowserView pane;
    pane.resize(700, 700);
    pane.show();
    pane.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&pane));
    TestItem first(QStringLiteral("First"), new TestTableView, 0);
    TestItem second(QStringLiteral("Second"), new TestTextView(QStringLiteral("a b c")), 2);

    struct Forwarded : platform::ScrollModelDelegate {
        int scrolls = 0;
        void scrollViewDidScroll(platform::ScrollModel *) override { ++scrolls; }
    } original;
    second.paneContentView()->model()->setDelegate(&original);

    // Each item is told once that it appears or goes, whatever the order of the calls.
    const auto told = [](QStringList calls) {
        calls.sort();
        return calls;
    };
    const QStringList shown{"didLoad", "saveOpenPaths", "willAppear 0"};
    pane.setViewController(&first, false, false, true);
    QCOMPARE(told(first.calls), shown);
    first.calls.clear();
    pane.setViewController(&first, false, false, true);
    QVERIFY(first.calls.isEmpty());

    pane.setViewController(&second, true, false, true);
    QCOMPARE(told(first.calls), QStringList({"willDisappear 0"}));
    QCOMPARE(told(second.calls), shown);
    QCOMPARE(pane.contentView(), second.paneContentView());
    QCOMPARE(pane.titlebar()->pathViewWrapper(), second.paneTitleView());
    QTRY_VERIFY(second.title()->hasFocus());
    QCOMPARE(second.paneContentView()->model()->delegate(), &pane);

    // Scrolls of the content go through the pane to the item's own delegate, and the margins
    // follow the content.
    original.scrolls = 0;
    second.paneContentView()->model()->setContentOffset(QPointF(0, 120));
    QCOMPARE(original.scrolls, 1);
    QCOMPARE(pane.leftMarginScrollView()->model()->contentOffset().y(), 120.0);
    QCOMPARE(pane.rightMarginScrollView()->model()->contentOffset().y(), 120.0);

    // Dragging a margin scrolls the content and the other margin.
    platform::ScrollModel *left = pane.leftMarginScrollView()->model();
    left->beginTracking();
    left->dragBy(30);
    left->endTracking();
    QCOMPARE(second.paneContentView()->model()->contentOffset().y(), 150.0);
    QCOMPARE(pane.rightMarginScrollView()->model()->contentOffset().y(), 150.0);

    // Popping back gives the content its own delegate again.
    pane.setViewController(&first, false, false, false);
    QCOMPARE(second.paneContentView()->model()->delegate(), &original);
    QVERIFY(!second.paneContentView()->parent());
}

void ViewsTest::animatedPushSlidesBarsAndContentTogether() {
    SettingsScope scope;
    scope.settings.setDeviceTraits(padTraits());
    BrowserView pane;
    pane.resize(600, 600);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    TestItem first(QStringLiteral("First"), new TestTableView, 0);
    TestItem second(QStringLiteral("Second"), new TestTableView, 0);
    pane.setViewController(&first, false, false, true);

    platform::Animation::setAnimationsEnabled(true);
    pane.setViewController(&second, false, true, true);
    using platform::SlideTransition;
    for (const auto &[widget, key] :
         {std::pair<QWidget *, QString>{pane.titlebar(), "SwitchTitleBar"},
          {pane.searchbar(), "SwitchSearchBar"},
          {pane.contentWrapper(), "SwitchContentView"}}) {
        SlideTransition *slide = SlideTransition::running(widget, key);
        QVERIFY2(slide, qPrintable(key));
        QCOMPARE(slide->kind(), SlideTransition::Kind::PushFromRight);
        QCOMPARE(slide->durationMs(), 400);
    }
    QVERIFY(first.calls.contains(QStringLiteral("willDisappear 1")));
    QVERIFY(second.calls.contains(QStringLiteral("willAppear 0")));

    pane.setViewController(&first, false, true, false);
    QCOMPARE(SlideTransition::running(pane.titlebar(), "SwitchTitleBar")->kind(),
             SlideTransition::Kind::PushFromLeft);
    QTRY_VERIFY(!SlideTransition::running(pane.contentWrapper(), "SwitchContentView"));

    platform::Animation::setAnimationsEnabled(false);
    pane.setViewController(&second, false, false, true);
    QVERIFY(!SlideTransition::running(pane.titlebar(), "SwitchTitleBar"));
}

void ViewsTest::searchBarAndToolbarFollowTheItem() {
    SettingsScope scope;
    scope.settings.setDeviceTraits(padTraits());
    BrowserView pane;
    pane.resize(600, 600);
    pane.show();
    TestItem list(QStringLiteral("List"), new TestTableView, 3, QStringLiteral("query"));
    TestItem empty(QStringLiteral("Empty"), new TestTableView, 0);
    TestItem text(QStringLiteral("Text"), new TestTextView, 1, QStringLiteral("query"));

    pane.setViewController(&list, false, false, true);
    QVERIFY(!pane.searchbar()->isHidden());
    QVERIFY(pane.titlebar()->isHidden());
    QVERIFY(!pane.toolbar()->isHidden());
    QCOMPARE(pane.toolbar()->toolbarItems().size(), 5);

    pane.setViewController(&empty, false, false, true);
    QVERIFY(pane.searchbar()->isHidden());
    QVERIFY(!pane.titlebar()->isHidden());
    QVERIFY(pane.toolbar()->isHidden());
    QCOMPARE(pane.lastLayout().contentInsets.bottom(), 0.0);

    // An editing screen hides the search bar even with text in its field.
    pane.setViewController(&text, false, false, true);
    QVERIFY(pane.searchbar()->isHidden());
    QVERIFY(!pane.toolbar()->isHidden());

    // An outside document's path is not remembered as open.
    scope.settings.setDocumentKind(shell::WindowHost::DocumentKind::Outside);
    list.calls.clear();
    pane.setViewController(&list, false, false, false);
    QVERIFY(!list.calls.contains(QStringLiteral("saveOpenPaths")));
}

void ViewsTest::focusModeTogglesPanesButtonAndNotifications() {
    SettingsScope scope;
    RootFixture f(scope, padTraits(), QSize(1024, 768));
    NotificationLog creation;
    // Made at creation on a full-screen pad, showing the action it offers.
    QVERIFY(f.root->toggleDocumentFocusButton());
    QVERIFY(!scope.settings.documentFocusMode());
    QCOMPARE(f.primary->geometry(), QRect(0, 0, 319, 768));
    QCOMPARE(f.secondary->geometry(), QRect(320, 0, 704, 768));
    QCOMPARE(f.root->dividerView()->geometry(), QRect(319, 0, 1, 768));
    const QImage enter = InterfaceImages::image(QStringLiteral("enterFullScreen.png"));
    QCOMPARE(f.root->toggleDocumentFocusButton()->image(), enter);

    // The creation's own toggle ends with its notice.
    QTRY_COMPARE(creation.names, QStringList{DocumentFocusModeAnimationDidStop});
    NotificationLog log;
    f.root->toggleDocumentFocusMode();
    QVERIFY(scope.settings.documentFocusMode());
    QCOMPARE(log.names, QStringList{DocumentFocusModeAnimationWillStart});
    QTRY_COMPARE(log.names, QStringList({DocumentFocusModeAnimationWillStart,
                                         DocumentFocusModeAnimationDidStop}));
    QCOMPARE(f.primary->geometry(), QRect(-319, 0, 319, 768));
    QCOMPARE(f.secondary->geometry(), QRect(0, 0, 1024, 768));
    Button *focus = f.root->toggleDocumentFocusButton();
    QCOMPARE(focus->image(), InterfaceImages::image(QStringLiteral("exitFullScreen.png")));
    QCOMPARE(focus->alpha(), 0.11);
    QCOMPARE(focus->geometry(), QRect(1024 - 46, 768 - 46, 46, 46));

    f.root->toggleDocumentFocusMode();
    QVERIFY(!scope.settings.documentFocusMode());
    QCOMPARE(focus->image(), enter);
    QCOMPARE(focus->alpha(), 0.15);
    QCOMPARE(f.primary->geometry(), QRect(0, 0, 319, 768));

    // Taken out of the view, the button stays out across toggles and comes back as it was.
    f.root->removeToggleDocumentFocusButton();
    f.root->toggleDocumentFocusMode();
    QVERIFY(focus->parent() != f.root.get());
    f.root->addForLocalToggleDocumentFocusButton();
    QCOMPARE(focus->parent(), f.root.get());
    QCOMPARE(focus->image(), InterfaceImages::image(QStringLiteral("exitFullScreen.png")));
}

void ViewsTest::focusModeOnAPhoneKeepsTheLayout() {
    SettingsScope scope;
    RootFixture f(scope, phoneTraits(), QSize(375, 667));
    QVERIFY(!f.root->toggleDocumentFocusButton());
    const QRect before = f.primary->geometry();
    NotificationLog log;
    f.root->toggleDocumentFocusMode();
    QVERIFY(scope.settings.documentFocusMode());
    QCOMPARE(f.primary->geometry(), before);
    QTRY_COMPARE(log.names.size(), 2);
    QVERIFY(f.root->toggleDocumentFocusButton()->geometry().isEmpty());

    // Word counts on a phone: the second one shows.
    f.root->callLiveWordCountStatistics(QStringLiteral("10 | 50"),
                                        QStringLiteral("10 words, 50 characters"));
    f.root->callLiveWordCountStatistics(QStringLiteral("11 | 55"),
                                        QStringLiteral("11 words, 55 characters"));
    QCOMPARE(f.root->liveWordCountDisplay()->text(), QStringLiteral("11 | 55"));
    QCOMPARE(f.root->liveWordCountDisplay()->geometry(), QRect(375 - 184, 667 - 46, 184, 46));
    f.root->removeLiveWordCountButton();
    QVERIFY(f.root->liveWordCountDisplay()->parent() != f.root.get());
}

void ViewsTest::focusModeCanBeLeftWithAnOutsideDocument() {
    SettingsScope scope;
    scope.settings.setDocumentKind(shell::WindowHost::DocumentKind::Outside);
    scope.settings.setDocumentFocusMode(true); // stored on
    RootFixture f(scope, padTraits(), QSize(1024, 768));
    // No focus button is made for an outside document...
    QVERIFY(!f.root->toggleDocumentFocusButton());
    QVERIFY(scope.settings.documentFocusMode());
    // ...and a swipe to the right still leaves the mode.
    f.secondary->handleSwipeRight();
    QVERIFY(!scope.settings.documentFocusMode());
    QCOMPARE(f.secondary->geometry(), QRect(320, 0, 704, 768));
    // A left swipe enters it again; a second left swipe does nothing.
    f.secondary->handleSwipeLeft();
    QVERIFY(scope.settings.documentFocusMode());
    f.secondary->handleSwipeLeft();
    QVERIFY(scope.settings.documentFocusMode());
}

void ViewsTest::hiddenSecondaryPaneIsNotLaidOut() {
    SettingsScope scope;
    RootFixture f(scope, padTraits(false), QSize(600, 700));
    QVERIFY(f.secondary->isHidden());
    QVERIFY(f.root->dividerView()->isHidden());
    QCOMPARE(f.primary->geometry(), QRect(0, 0, 600, 700));
    QCOMPARE(f.primary->padding(), QMarginsF(44, 0, 44, 0));
    // Laid out again at another size with one pane: the hidden pane is left where it was.
    const QRect hiddenPlace(700, 0, 123, 45);
    f.secondary->setGeometry(hiddenPlace);
    const QMarginsF hiddenPadding = f.secondary->padding();
    f.root->resize(640, 700);
    QCOMPARE(f.primary->geometry(), QRect(0, 0, 640, 700));
    QVERIFY(f.secondary->isHidden());
    QCOMPARE(f.secondary->geometry(), hiddenPlace);
    QCOMPARE(f.secondary->padding(), hiddenPadding);

    scope.settings.setDeviceTraits(padTraits(true));
    f.root->resize(1024, 768);
    QVERIFY(!f.secondary->isHidden());
    QCOMPARE(f.secondary->padding(), QMarginsF(50, 12, 50, 6));
}

void ViewsTest::keyboardShowAndHideAndSkipping() {
    SettingsScope scope;
    RootFixture f(scope, phoneTraits(), QSize(375, 667));
    QVERIFY(QTest::qWaitForWindowExposed(f.root.get()));
    NotificationLog log;
    const QPoint origin = f.root->mapTo(f.root->window(), QPoint(0, 0));
    platform::KeyboardEvent show;
    show.endFrame = QRectF(origin.x(), origin.y() + 376, 375, 291);
    f.root->keyboardWillShow(show);
    QCOMPARE(f.root->keyboardHeight(), 291.0);
    QCOMPARE(scope.settings.keyboardState().keyboardHeight, 291.0);
    QVERIFY(!scope.settings.keyboardState().isHardwareKeyboard);
    QCOMPARE(log.names, QStringList{KeyboardWillShowNotification});
    QCOMPARE(f.root->hideKeyboardButton()->alpha(), 1.0);
    QCOMPARE(f.root->hideKeyboardButton()->geometry(), QRect(329, 667 - 46 - 291, 46, 46));
    // The pane takes the keyboard off its working area.
    QCOMPARE(f.primary->lastLayout().working.height(),
             667.0 - 291 + f.primary->toolbar()->height());

    // Armed with the keyboard up: the next two events are swallowed.
    f.root->setIgnoreNextKeyboardHideShowIfKeyboardIsShowing();
    QVERIFY(f.root->ignoreNextKeyboardHideShowIfKeyboardIsShowing());
    f.root->keyboardWillHide({});
    f.root->keyboardWillShow(show);
    QCOMPARE(log.names.size(), 1);
    QVERIFY(!f.root->ignoreNextKeyboardHideShowIfKeyboardIsShowing());

    f.root->keyboardWillHide({});
    QCOMPARE(f.root->keyboardHeight(), 0.0);
    QVERIFY(scope.settings.keyboardState().isClosingKeyboard);
    QCOMPARE(log.names.last(), KeyboardWillHideNotification);
    QCOMPARE(f.root->hideKeyboardButton()->alpha(), 0.0);
    QTRY_VERIFY(!scope.settings.keyboardState().isClosingKeyboard);

    // Armed with the keyboard down: nothing is swallowed.
    f.root->setIgnoreNextKeyboardHideShowIfKeyboardIsShowing();
    f.root->keyboardWillShow(show);
    QCOMPARE(log.names.last(), KeyboardWillShowNotification);

    // A frame mostly outside the view is a hardware keyboard.
    platform::KeyboardEvent hardware;
    hardware.endFrame = QRectF(origin.x(), origin.y() + 623, 375, 258);
    f.root->keyboardWillShow(hardware);
    QVERIFY(scope.settings.keyboardState().isHardwareKeyboard);
    QCOMPARE(f.root->keyboardHeight(), 0.0);
}

void ViewsTest::barsKeepAViewHandedOverAgain() {
    SettingsScope scope;
    Titlebar bar;
    bar.resize(400, 44);
    QLineEdit title(QStringLiteral("Notes"));
    bar.setPathViewWrapper(&title, false);
    bar.setPathViewWrapper(&title, false);
    QCOMPARE(title.parent(), &bar);
    QCOMPARE(bar.pathViewWrapper(), &title);
    QCOMPARE(title.accessibleName(), QStringLiteral("Title"));
    QCOMPARE(title.geometry(), QRect(32, 0, 336, 44));

    Searchbar search;
    search.resize(400, 44);
    QLineEdit field;
    field.resize(200, 30);
    search.setSearchView(&field);
    search.setSearchView(&field);
    QCOMPARE(field.parent(), &search);
    QCOMPARE(field.geometry(), QRect(0, 7, 400, 30));
    search.setSearchView(nullptr);
    QVERIFY(!field.parent());
    QVERIFY(!search.searchView());

    // A second left button replaces the first; none removes it.
    QPointer<Button> first = Button::withImage(InterfaceImages::image("back.png"), {}, {}, {}, {});
    bar.setLeftButton(first);
    QCOMPARE(title.geometry(), QRect(first->width(), 0, 400 - 2 * first->width(), 44));
    auto *second = Button::withImage(InterfaceImages::image("back.png"), {}, {}, {}, {});
    bar.setLeftButton(second);
    QTRY_VERIFY(first.isNull());
    bar.setLeftButton(nullptr);
    QVERIFY(!bar.leftButton());
    QCOMPARE(title.geometry(), QRect(32, 0, 336, 44));
    title.setParent(nullptr);
    field.setParent(nullptr);
}

void ViewsTest::buttonTintsOncePerColour() {
    SettingsScope scope;
    std::unique_ptr<Button> button(
        Button::withImage(InterfaceImages::image(QStringLiteral("hideKeyboard.png")),
                          QStringLiteral("Hide"), {}, {}, QMarginsF(5, 0, 10, 0)));
    QCOMPARE(button->size(), QSize(26 + 15, 22));
    button->show();
    for (int i = 0; i < 5; ++i) {
        button->repaint();
    }
    QCOMPARE(button->tintsMade(), 1);
    QCOMPARE(button->tintColor(), QColor(0, 0, 0));

    scope.settings.setDarkAppearance(true);
    button->refreshFromDefaults();
    button->repaint();
    button->repaint();
    QCOMPARE(button->tintColor(), QColor(0, 255, 0));
    QCOMPARE(button->tintsMade(), 2);
    // Back to a colour seen before: no new tint.
    scope.settings.setDarkAppearance(false);
    button->refreshFromDefaults();
    button->repaint();
    QCOMPARE(button->tintsMade(), 2);
}

void ViewsTest::pressIndicatorIsSharedPerWindow() {
    SettingsScope scope;
    QWidget window;
    window.resize(300, 200);
    auto *a = Button::withImage(InterfaceImages::image("back.png"), {}, {}, {}, {});
    auto *b = Button::withImage(InterfaceImages::image("back.png"), {}, {}, {}, {});
    a->setParent(&window);
    b->setParent(&window);
    b->move(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::mousePress(a, Qt::LeftButton);
    PressIndicatorView *indicator = PressIndicatorView::find(a);
    QVERIFY(indicator);
    QCOMPARE(indicator->alpha(), 1.0);
    QCOMPARE(indicator->geometry().center(), a->geometry().center());
    // Dragging off fades it out; back on fades it in.
    QTest::mouseMove(a, QPoint(200, 150));
    QCOMPARE(indicator->alpha(), 0.0);
    QTest::mouseMove(a, QPoint(3, 3));
    QCOMPARE(indicator->alpha(), 1.0);
    QTest::mouseRelease(a, Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(indicator->alpha(), 0.0);

    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(window.findChildren<PressIndicatorView *>().size(), 1);

    QWidget other;
    auto *c = Button::withImage(InterfaceImages::image("back.png"), {}, {}, {}, {});
    c->setParent(&other);
    other.show();
    QTest::mousePress(c, Qt::LeftButton);
    QVERIFY(PressIndicatorView::find(c) != indicator);
    QTest::mouseRelease(c, Qt::LeftButton);
}

void ViewsTest::marginTapsReachTheContent() {
    SettingsScope scope;
    scope.settings.setDeviceTraits(padTraits());
    BrowserView pane;
    pane.resize(600, 600);
    pane.setPadding(QMarginsF(50, 12, 50, 6));
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    auto *text = new TestTextView(QStringLiteral("one two"));
    TestItem item(QStringLiteral("Doc"), text, 0);
    pane.setViewController(&item, false, false, true);
    text->model()->setContentOffset(QPointF(0, 100));

    MarginScrollView *left = pane.leftMarginScrollView();
    QCOMPARE(left->geometry().width(), 50);
    QTest::mouseClick(left, Qt::LeftButton, {}, QPoint(20, 120));
    QCOMPARE(text->taps, QStringList{QStringLiteral("single 220 left")});

    // A press that wanders is a drag, not a tap.
    QTest::mousePress(pane.rightMarginScrollView(), Qt::LeftButton, {}, QPoint(20, 200));
    QTest::mouseMove(pane.rightMarginScrollView(), QPoint(20, 260));
    QTest::mouseRelease(pane.rightMarginScrollView(), Qt::LeftButton, {}, QPoint(20, 260));
    QCOMPARE(text->taps.size(), 1);
    // ...and the drag scrolled the content with it.
    QCOMPARE(text->model()->contentOffset().y(), 40.0);
}

void ViewsTest::scrollerFollowsAndFadesAndDrags() {
    SettingsScope scope;
    scope.settings.setDeviceTraits(padTraits());
    BrowserView pane;
    pane.resize(600, 600);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    auto *table = new TestTableView;
    TestItem item(QStringLiteral("List"), table, 0);
    pane.setViewController(&item, false, false, true);
    ScrollerView *scroller = pane.scrollerView();
    QCOMPARE(scroller->thumbAlpha(), 0.0);

    platform::ScrollModel *model = table->model();
    model->beginTracking();
    model->dragBy(200);
    QVERIFY(scroller->thumbAlpha() > 0.99);
    QVERIFY(!scroller->thumbFrame().isEmpty());
    const QRect early = scroller->thumbFrame();
    model->dragBy(300);
    QVERIFY(scroller->thumbFrame().top() > early.top());
    model->endTracking();
    // Gone 0.1 s after the last update.
    QTRY_COMPARE(scroller->thumbAlpha(), 0.0);

    // Touching the strip jumps to that fraction; dragging follows.
    QVERIFY(!scroller->testAttribute(Qt::WA_TransparentForMouseEvents));
    QTest::mousePress(scroller, Qt::LeftButton, {}, QPoint(5, scroller->height() / 2));
    QVERIFY(scroller->isTracking());
    const double total = model->contentInset().top() + 1500 + model->contentInset().bottom();
    QCOMPARE(model->contentOffset().y(),
             0.5 * (total - table->height()) - model->contentInset().top());
    QTest::mouseMove(scroller, QPoint(5, scroller->height()));
    QCOMPARE(model->contentOffset().y(), total - table->height() - model->contentInset().top());
    QTest::mouseRelease(scroller, Qt::LeftButton, {}, QPoint(5, scroller->height()));
    QVERIFY(!scroller->isTracking());

    // With the setting off the strip lets presses through.
    scope.settings.setDraggableScroller(false);
    scroller->refreshFromDefaults();
    QVERIFY(scroller->testAttribute(Qt::WA_TransparentForMouseEvents));
}

void ViewsTest::unanimatedScrollEndsTheScrollAnimation() {
    SettingsScope scope;
    BrowserView pane;
    pane.resize(400, 400);
    auto *table = new TestTableView;
    TestItem item(QStringLiteral("List"), table, 0);
    pane.setViewController(&item, false, false, true);
    table->model()->setContentOffset(QPointF(0, 300), false);
    QVERIFY(!pane.performingScrollAnimation());
    platform::Animation::setAnimationsEnabled(true);
    table->model()->setContentOffset(QPointF(0, 100), true);
    QVERIFY(pane.performingScrollAnimation());
    QTRY_VERIFY(!pane.performingScrollAnimation());
    QCOMPARE(table->model()->contentOffset().y(), 100.0);
}

void ViewsTest::menuTextFitsItsRow() {
    QFont font;
    font.setPixelSize(20);
    const QString label = QStringLiteral("Import From Cloud Storage");
    const QFontMetricsF full(font);
    const double lineHeight = full.lineSpacing();

    // Room enough: the menu font as it is.
    QCOMPARE(MenuLayout::fittingFont(font, label,
                                     QSizeF(full.horizontalAdvance(label) + 2, lineHeight + 2)),
             font);

    // One line of room, narrower than the text: smaller, on one line, whole words.
    const QSizeF narrow(full.horizontalAdvance(label) * 0.8, lineHeight + 2);
    const QFont smaller = MenuLayout::fittingFont(font, label, narrow);
    QVERIFY(smaller.pixelSize() < font.pixelSize());
    QVERIFY(QFontMetricsF(smaller).horizontalAdvance(label) <= narrow.width());

    // A tall room holds the text on several lines at full size, but never more than seven.
    const QString longLabel = QString(QStringLiteral("word ")).repeated(40).trimmed();
    const QSizeF tall(full.horizontalAdvance(QStringLiteral("word word")) + 2, lineHeight * 20);
    const QFont capped = MenuLayout::fittingFont(font, longLabel, tall);
    const QFontMetricsF cappedMetrics(capped);
    const QRectF needed = cappedMetrics.boundingRect(QRectF(QPointF(), tall),
                                                     Qt::AlignLeft | Qt::TextWordWrap, longLabel);
    QVERIFY(needed.height() <= 7 * cappedMetrics.lineSpacing() + 0.5);
    QVERIFY(capped.pixelSize() < font.pixelSize());
}

void ViewsTest::popupMenuChoosesAndCloses() {
    SettingsScope scope;
    RootFixture f(scope, padTraits(), QSize(1024, 768));
    QVERIFY(QTest::qWaitForWindowExposed(f.root.get()));
    MenuView *menu = MenuView::sharedInstance();
    QObject target;
    QStringList chosen;
    menu->setItems({MenuViewItem::menuViewItem("New File", 0, true, false, 1),
                    MenuViewItem::separatorItem(), MenuViewItem::menuViewItem("Disabled", 0, false),
                    MenuViewItem::menuViewItem("New File", 1, true, true, 2)});
    menu->setTarget(&target);
    menu->setAction([&](MenuView *m) {
        chosen << m->selectedItems().last().userData.toString();
        m->close();
    });
    menu->setAnchorRelativePosition(PopupLayout::Centred);
    menu->show(f.root.get());
    QCOMPARE(f.root->hudBackgroundView(), menu);
    QCOMPARE(menu->showing(), 1u);
    QCOMPARE(menu->menuItemsTableView()->count(), 4);
    QCOMPARE(menu->rowHeight(), 29.0); // 23 x 1.3 = 29.9
    // Width: widest row; height: rows and separator.
    const QRect content = menu->menuItemsTableView()->geometry();
    QVERIFY(qAbs(content.height() - (29 * 3 + 10)) <= 1); // centred: may round outwards
    QVERIFY(qAbs(content.center().x() - 512) <= 1);

    menu->chooseRow(2);
    QVERIFY(chosen.isEmpty());
    QVERIFY(menu->selectedItems().isEmpty());
    menu->chooseRow(3);
    QCOMPARE(chosen, QStringList{"2"});
    QCOMPARE(menu->showing(), 0u);
    QTRY_VERIFY(menu->items().isEmpty());

    // A press outside the content closes the menu; one on the content does not.
    menu->setItems({MenuViewItem::menuViewItem("Only", 0, false)});
    menu->show(f.root.get());
    QTest::mousePress(menu->menuItemsTableView()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(menu->showing(), 1u);
    QTest::mousePress(menu, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(menu->showing(), 0u);

    // Rows wider than the popup cap the menu at 320.
    QTRY_VERIFY(menu->items().isEmpty());
    menu->setItems({MenuViewItem::menuViewItem(QString(400, QLatin1Char('w')), 0, true)});
    menu->show(f.root.get());
    QCOMPARE(menu->menuItemsTableView()->width(), 320);
    QVERIFY(qAbs(menu->menuItemsTableView()->height() - (29 + 20)) <= 1);
    menu->close();
}

void ViewsTest::popupShowingNeverWrapsAndReopeningKeepsRows() {
    SettingsScope scope;
    RootFixture f(scope, padTraits(), QSize(1024, 768));
    MenuView *menu = MenuView::sharedInstance();
    menu->closeIfShowing();
    QTRY_COMPARE(menu->showing(), 0u);
    menu->close();
    QCOMPARE(menu->showing(), 0u);
    menu->closeIfShowing();
    QCOMPARE(menu->showing(), 0u);

    menu->setItems({MenuViewItem::menuViewItem("A", 0, true)});
    menu->show(f.root.get());
    menu->show(f.root.get());
    QCOMPARE(menu->showing(), 2u);
    menu->close();
    QCOMPARE(menu->showing(), 1u);
    QTRY_VERIFY(menu->items().isEmpty());

    // Shown again before the closing fade ends: the new rows stay.
    menu->closeIfShowing();
    menu->setItems({MenuViewItem::menuViewItem("B", 0, true)});
    menu->show(f.root.get());
    menu->close();
    menu->setItems({MenuViewItem::menuViewItem("C", 0, true)});
    menu->show(f.root.get());
    // The close's fade ends on the next turn while animations are off.
    QVERIFY(waitForNextTurn());
    QCOMPARE(menu->items().size(), 1);
    QCOMPARE(menu->items().first().text, QStringLiteral("C"));
    menu->close();
}

void ViewsTest::statusLabelSitsBesideTheTitle() {
    SettingsScope scope;
    scope.settings.setDeviceTraits(padTraits());
    scope.settings.setReadingTimeEnabled(true);
    BrowserView pane;
    pane.resize(700, 600);
    pane.setPadding(QMarginsF(50, 12, 50, 6));
    pane.show();
    auto *text = new TestTextView(QStringLiteral("some words here"));
    TestItem item(QStringLiteral("Doc"), text, 0);
    pane.setViewController(&item, false, false, true);
    QWidget *title = pane.titlebar()->pathViewWrapper();
    // Past the right end of the title's field, measured in the title view (this one is all
    // field), and below it.
    QCOMPARE(pane.statusLabel()->geometry(), QRect(title->width() + 35, title->height(), 200, 50));
    QVERIFY(pane.statusLabel()->geometry().left() <
            title->mapTo(&pane, title->rect().topRight()).x());

    text->model()->setContentOffset(QPointF(0, 50));
    QVERIFY(!pane.statusLabel()->isHidden());
    QCOMPARE(pane.statusLabel()->text(), QStringLiteral("3 mins left"));
    // The end of a drag takes the label away.
    text->model()->beginTracking();
    text->model()->dragBy(5);
    text->model()->endTracking();
    QVERIFY(pane.statusLabel()->isHidden());

    // Without counted words scrolling shows the label but leaves its text; ending editing sets it.
    pane.statusLabel()->clear();
    text->words = 0;
    text->model()->setContentOffset(QPointF(0, 80));
    QVERIFY(!pane.statusLabel()->isHidden());
    QVERIFY(pane.statusLabel()->text().isEmpty());
    pane.contentDidEndEditing();
    QCOMPARE(pane.statusLabel()->text(), QStringLiteral("3 mins left"));
}

void ViewsTest::toolbarSwipesToggleFocusMode() {
    SettingsScope scope;
    RootFixture f(scope, padTraits(), QSize(1024, 768));
    NotificationLog creation;
    QVERIFY(QTest::qWaitForWindowExposed(f.root.get()));
    // The creation's own toggle ends with its notice.
    QTRY_COMPARE(creation.names, QStringList{DocumentFocusModeAnimationDidStop});
    Toolbar *toolbar = f.secondary->toolbar();
    QVERIFY(toolbar->isVisible());
    const int y = toolbar->height() / 2;
    const auto swipe = [&](int from, int to) {
        QTest::mousePress(toolbar, Qt::LeftButton, {}, QPoint(from, y));
        QTest::mouseMove(toolbar, QPoint((from + to) / 2, y));
        QTest::mouseRelease(toolbar, Qt::LeftButton, {}, QPoint(to, y));
    };
    swipe(500, 300); // left: enters focus mode
    QVERIFY(scope.settings.documentFocusMode());
    swipe(500, 300); // left again: nothing
    QVERIFY(scope.settings.documentFocusMode());
    swipe(300, 500); // right: leaves it
    QVERIFY(!scope.settings.documentFocusMode());
    // A slow press that drifts sideways is no swipe.
    QTest::mousePress(toolbar, Qt::LeftButton, {}, QPoint(500, y));
    QTest::qWait(800);
    QTest::mouseRelease(toolbar, Qt::LeftButton, {}, QPoint(300, y));
    QVERIFY(!scope.settings.documentFocusMode());
}

void ViewsTest::viewTreeWalks() {
    SettingsScope scope;
    QWidget window;
    auto *pane = new BrowserView(&window);
    pane->setPadding(QMarginsF(10, 12, 10, 6));
    QWidget *inTitle = new QWidget(pane->titlebar());
    auto *alone = new QWidget(&window);

    QCOMPARE(ViewAdditions::allMySubviews(alone), QList<QWidget *>{alone});
    const QList<QWidget *> all = ViewAdditions::allMySubviews(&window);
    QCOMPARE(all.first(), &window);
    QVERIFY(all.indexOf(pane) < all.indexOf(pane->titlebar()));
    QVERIFY(all.indexOf(pane->titlebar()) < all.indexOf(inTitle));
    QVERIFY(all.indexOf(inTitle) < all.indexOf(alone));

    QCOMPARE(ViewAdditions::firstSubviewOfClass<BrowserView>(&window), pane);
    QCOMPARE(ViewAdditions::firstSubviewOfClass<BrowserView>(pane), nullptr);
    QVERIFY(ViewAdditions::descriptionWithSubviews(inTitle).startsWith(QStringLiteral("\t\t\t<")));
    QVERIFY(ViewAdditions::descriptionWithSubviews(pane->titlebar())
                .startsWith(QStringLiteral("\t\t<")));

    // The nearest padded ancestor answers: the bar, not the pane.
    pane->titlebar()->setPadding(QMarginsF(3, 4, 5, 6));
    QCOMPARE(ViewAdditions::ancestorPadding(inTitle), QMarginsF(3, 4, 5, 6));
    QCOMPARE(ViewAdditions::ancestorPadding(pane->scrollerView()), QMarginsF(10, 12, 10, 6));
    QCOMPARE(ViewAdditions::ancestorPadding(alone), QMarginsF());
}

void ViewsTest::typewriterScrollingAndCaretPlacement() {
    SettingsScope scope;
    TestTextView view(QStringLiteral("first line"));
    view.resize(300, 400);
    // The caret on the first line: about half the view above the content's top.
    TextViewAdditions::adjustForTypewriterScrolling(&view, QRectF(0, 4, 2, 20));
    QCOMPARE(view.model()->contentOffset().y(), 4.0 - 200);
    QCOMPARE(TextViewAdditions::typewriterOffsetY(QRectF(0, 900, 2, 20), 400), 700.0);

    QPlainTextEdit editor(QStringLiteral("alpha beta\ngamma"));
    editor.resize(300, 200);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    const QRect second = editor.cursorRect(QTextCursor(editor.document()->findBlockByNumber(1)));
    TextViewAdditions::makeSelectionWithPoint(
        &editor, editor.viewport()->mapTo(&editor, second.center() + QPoint(1, 0)));
    QCOMPARE(editor.textCursor().blockNumber(), 1);
    // Below the last line: the end of the text.
    TextViewAdditions::makeSelectionWithPoint(&editor, QPoint(290, 190));
    QCOMPARE(editor.textCursor().position(), editor.document()->characterCount() - 1);
}

QTEST_MAIN(ViewsTest)
#include "tst_views.moc"
