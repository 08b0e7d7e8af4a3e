#include "shell/views/BarLayout.h"
#include "shell/views/KeyboardCoverage.h"
#include "shell/views/MenuLayout.h"
#include "shell/views/PaneLayout.h"
#include "shell/views/PopupLayout.h"
#include "shell/views/RootViewLayout.h"
#include "shell/views/ScrollerGeometry.h"
#include "shell/views/ToolbarLayout.h"

#include <QTest>

using namespace shell;

namespace {

QMarginsF tlbr(double top, double left, double bottom, double right) {
    return QMarginsF(left, top, right, bottom);
}

DeviceTraits pad(bool fills, bool landscape = true) {
    DeviceTraits t;
    t.isPad = true;
    t.windowFillsScreen = fills;
    t.landscape = landscape;
    return t;
}

DeviceTraits phone(bool notched = false, bool landscape = false) {
    DeviceTraits t;
    t.isPad = false;
    t.notchedPhone = notched;
    t.landscape = landscape;
    t.windowFillsScreen = true;
    return t;
}

} // namespace

Q_DECLARE_METATYPE(shell::DeviceTraits)

class ViewLayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rootPanes_data();
    void rootPanes();
    void rootCornerButtons_data();
    void rootCornerButtons();
    void paneWorkedExample();
    void paneDeviceVariants_data();
    void paneDeviceVariants();
    void paneContentOffsetAndRidingTitle();
    void barGeometry();
    void titleTakesTheRoomItNeeds_data();
    void titleTakesTheRoomItNeeds();
    void toolbarSpreading_data();
    void toolbarSpreading();
    void scrollerThumb_data();
    void scrollerThumb();
    void scrollerTouchOffset();
    void popupPlacement_data();
    void popupPlacement();
    void menuSizes();
    void keyboardCoverage_data();
    void keyboardCoverage();
    void keyboardSkipperSwallowsTwoAndExpires();
};

void ViewLayoutTest::rootPanes_data() {
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<DeviceTraits>("traits");
    QTest::addColumn<bool>("newCloud");
    QTest::addColumn<bool>("focus");
    QTest::addColumn<QSizeF>("screen");
    QTest::addColumn<QRectF>("primary");
    QTest::addColumn<QRectF>("divider");
    QTest::addColumn<QRectF>("secondary");
    QTest::addColumn<QMarginsF>("primaryPadding");
    QTest::addColumn<bool>("secondaryVisible");

    const QSizeF landscapeScreen(1024, 768);
    const QSizeF portraitScreen(768, 1024);
    QTest::newRow("pad 1024x768 landscape")
        << QRectF(0, 0, 1024, 768) << pad(true) << false << false << landscapeScreen
        << QRectF(0, 0, 319, 768) << QRectF(319, 0, 1, 768) << QRectF(320, 0, 704, 768)
        << tlbr(12, 24, 6, 24) << true;
    QTest::newRow("pad portrait") << QRectF(0, 0, 768, 1024) << pad(true, false) << false << false
                                  << portraitScreen << QRectF(0, 0, 239, 1024)
                                  << QRectF(239, 0, 1, 1024) << QRectF(240, 0, 528, 1024)
                                  << tlbr(12, 18, 6, 18) << true;
    QTest::newRow("width 834 rounds 260.625 up")
        << QRectF(0, 0, 834, 1112) << pad(true) << false << false << landscapeScreen
        << QRectF(0, 0, 260, 1112) << QRectF(260, 0, 1, 1112) << QRectF(261, 0, 573, 1112)
        << tlbr(12, 24, 6, 24) << true;
    QTest::newRow("width 1112 rounds 347.5 away from zero")
        << QRectF(0, 0, 1112, 834) << pad(true) << false << false << landscapeScreen
        << QRectF(0, 0, 347, 834) << QRectF(347, 0, 1, 834) << QRectF(348, 0, 764, 834)
        << tlbr(12, 24, 6, 24) << true;
    QTest::newRow("focus mode slides the column out")
        << QRectF(0, 0, 1024, 768) << pad(true) << false << true << landscapeScreen
        << QRectF(-319, 0, 319, 768) << QRectF(-1, 0, 1, 768) << QRectF(0, 0, 1024, 768)
        << tlbr(12, 24, 6, 24) << true;
    QTest::newRow("focus mode in portrait keeps padding 24")
        << QRectF(0, 0, 768, 1024) << pad(true, false) << false << true << portraitScreen
        << QRectF(-239, 0, 239, 1024) << QRectF(-1, 0, 1, 1024) << QRectF(0, 0, 768, 1024)
        << tlbr(12, 24, 6, 24) << true;
    QTest::newRow("narrow pad window: one pane")
        << QRectF(0, 0, 500, 768) << pad(false) << false << false << landscapeScreen
        << QRectF(0, 0, 500, 768) << QRectF() << QRectF() << tlbr(0, 44, 0, 44) << false;
    QTest::newRow("narrow pad window with an outside document splits")
        << QRectF(0, 0, 640, 768) << pad(false) << true << false << landscapeScreen
        << QRectF(0, 0, 199, 768) << QRectF(199, 0, 1, 768) << QRectF(200, 0, 440, 768)
        << tlbr(12, 24, 6, 24) << true;
    QTest::newRow("phone never splits")
        << QRectF(0, 0, 375, 667) << phone() << true << false << QSizeF(375, 667)
        << QRectF(0, 0, 375, 667) << QRectF() << QRectF() << tlbr(0, 10, 0, 10) << false;
}

void ViewLayoutTest::rootPanes() {
    QFETCH(QRectF, bounds);
    QFETCH(DeviceTraits, traits);
    RootViewLayout::Input in;
    in.bounds = bounds;
    in.traits = traits;
    QFETCH(bool, newCloud);
    QFETCH(bool, focus);
    QFETCH(QSizeF, screen);
    in.newCloud = newCloud;
    in.focusMode = focus;
    in.screenSize = screen;
    in.leading = 23;
    in.spaceMargin = 10;
    const RootViewLayout out = RootViewLayout::compute(in);
    QTEST(out.primary, "primary");
    QTEST(out.primaryPadding, "primaryPadding");
    QTEST(out.secondaryVisible, "secondaryVisible");
    if (out.secondaryVisible) {
        QTEST(out.divider, "divider");
        QTEST(out.secondary, "secondary");
        QCOMPARE(out.secondaryPadding, tlbr(12, 10, 6, 10));
    }
}

void ViewLayoutTest::rootCornerButtons_data() {
    QTest::addColumn<DeviceTraits>("traits");
    QTest::addColumn<double>("keyboard");
    QTest::addColumn<QRectF>("focusButton");
    QTest::addColumn<QRectF>("wordCount");
    QTest::addColumn<QRectF>("hideKeyboard");

    // 375 x 667 view, L = 23 (2L = 46, 8L = 184), hide-keyboard button 46 wide.
    QTest::newRow("phone without keyboard")
        << phone() << 0.0 << QRectF() << QRectF(191, 621, 184, 46) << QRectF(329, 621, 46, 46);
    QTest::newRow("phone with keyboard 291: left by the hide button, up by 291")
        << phone() << 291.0 << QRectF() << QRectF(145, 330, 184, 46) << QRectF(329, 330, 46, 46);
    QTest::newRow("notched phone held sideways: 25 further left")
        << phone(true, true) << 0.0 << QRectF() << QRectF(166, 621, 184, 46)
        << QRectF(304, 621, 46, 46);
    QTest::newRow("full-screen pad: focus button in the corner")
        << pad(true) << 0.0 << QRectF(329, 621, 46, 46) << QRectF(145, 621, 184, 46)
        << QRectF(329, 621, 46, 46);
    QTest::newRow("narrow pad window: no focus button frame")
        << pad(false) << 0.0 << QRectF() << QRectF(145, 621, 184, 46) << QRectF(329, 621, 46, 46);
}

void ViewLayoutTest::rootCornerButtons() {
    QFETCH(DeviceTraits, traits);
    QFETCH(double, keyboard);
    RootViewLayout::Input in;
    in.bounds = QRectF(0, 0, 375, 667);
    in.traits = traits;
    in.leading = 22.6; // rounds to 23
    in.spaceMargin = 10;
    in.keyboardHeight = keyboard;
    in.hasFocusButton = true;
    in.hasWordCountButton = true;
    in.hideKeyboardButtonWidth = 46;
    const RootViewLayout out = RootViewLayout::compute(in);
    QTEST(out.focusButton, "focusButton");
    QTEST(out.wordCountButton, "wordCount");
    QTEST(out.hideKeyboardButton, "hideKeyboard");
}

namespace {

PaneLayout::Input workedPane() {
    PaneLayout::Input in;
    in.size = QSizeF(375, 667);
    in.traits = phone();
    in.statusBarHeight = 0;
    in.statusBarHidden = true;
    in.padding = tlbr(12, 10, 6, 10);
    in.leading = 22;
    in.barHeight = 44;
    in.toolbarHeight = 44;
    in.searchShown = false;
    in.toolbarShown = true;
    in.toolbarCurrentHeight = 55;
    in.headerBarsScroll = false;
    in.hasContent = true;
    in.contentIsText = true;
    return in;
}

} // namespace

void ViewLayoutTest::paneWorkedExample() {
    const PaneLayout out = PaneLayout::compute(workedPane());
    QCOMPARE(out.titleFrame, QRectF(0, 0, 375, 56));
    QCOMPARE(out.headerFade.action, PaneLayout::Fade::Action::Show);
    QCOMPARE(out.headerFade.frame, QRectF(10, 56, 355, 8));
    QCOMPARE(out.contentInsets, tlbr(61, 0, 82, 0));
    QCOMPARE(out.toolbarFrame, QRectF(0, 612, 375, 55));
    QCOMPARE(out.toolbarFade.frame, QRectF(10, 604, 355, 8));
    QCOMPARE(out.wrapper, QRectF(2, 0, 371, 667));
    QCOMPARE(out.leftMargin, QRectF(0, 0, 10, 667));
    QCOMPARE(out.rightMargin, QRectF(365, 0, 10, 667));
    QCOMPARE(out.scrollerFrame, QRectF(365, 56, 10, 556));
    QCOMPARE(out.titlePadding, tlbr(12, 10, 0, 10));
    QCOMPARE(out.toolbarPadding, tlbr(0, 10, 11, 10));

    PaneLayout::Input table = workedPane();
    table.contentIsText = false;
    const PaneLayout tableOut = PaneLayout::compute(table);
    QCOMPARE(tableOut.contentInsets, tlbr(56, 0, 50, 0));
    QCOMPARE(tableOut.wrapper, QRectF(10, 0, 355, 667));
}

void ViewLayoutTest::paneDeviceVariants_data() {
    QTest::addColumn<DeviceTraits>("traits");
    QTest::addColumn<double>("statusBar");
    QTest::addColumn<double>("keyboard");
    QTest::addColumn<QRectF>("working");
    QTest::addColumn<QRectF>("title");
    QTest::addColumn<QRectF>("toolbar");
    QTest::addColumn<QRectF>("wrapper");
    QTest::addColumn<double>("scrollerTop");

    QTest::newRow("notched portrait, status bar 44")
        << phone(true, false) << 44.0 << 0.0 << QRectF(0, 44, 375, 579) << QRectF(0, 0, 375, 100)
        << QRectF(0, 573, 375, 50) << QRectF(2, 44, 371, 579) << 100.0;
    QTest::newRow("notched portrait, keyboard 336 takes 286, the tool bar's 55 come back")
        << phone(true, false) << 44.0 << 336.0 << QRectF(0, 44, 375, 348) << QRectF(0, 0, 375, 100)
        << QRectF(0, 342, 375, 50) << QRectF(2, 44, 371, 348) << 100.0;
    QTest::newRow("phone, keyboard 336: the tool bar goes behind it")
        << phone() << 0.0 << 336.0 << QRectF(0, 0, 375, 386) << QRectF(0, 0, 375, 56)
        << QRectF(0, 331, 375, 55) << QRectF(2, 0, 371, 386) << 56.0;
    QTest::newRow("full-screen pad, keyboard 336: nothing given back")
        << pad(true) << 0.0 << 336.0 << QRectF(0, 0, 375, 331) << QRectF(0, 0, 375, 56)
        << QRectF(0, 276, 375, 55) << QRectF(2, 0, 371, 331) << 56.0;
    QTest::newRow("notched landscape")
        << phone(true, true) << 0.0 << 0.0 << QRectF(0, 0, 375, 667) << QRectF(30, 0, 335, 56)
        << QRectF(25, 602, 335, 65) << QRectF(27, 0, 331, 667) << 56.0;
}

void ViewLayoutTest::paneDeviceVariants() {
    PaneLayout::Input in = workedPane();
    QFETCH(DeviceTraits, traits);
    QFETCH(double, statusBar);
    QFETCH(double, keyboard);
    in.traits = traits;
    in.statusBarHeight = statusBar;
    in.statusBarHidden = statusBar == 0;
    in.keyboardHeight = keyboard;
    const PaneLayout out = PaneLayout::compute(in);
    QTEST(out.working, "working");
    QTEST(out.titleFrame, "title");
    QTEST(out.toolbarFrame, "toolbar");
    QTEST(out.wrapper, "wrapper");
    QTEST(out.scrollerFrame.top(), "scrollerTop");
    if (traits.notchedPortrait()) {
        QCOMPARE(out.titlePadding.bottom(), -statusBar);
        // The scroller band starts exactly at the title bar's bottom edge.
        QCOMPARE(out.scrollerFrame.top(), out.titleFrame.bottom());
    }
}

void ViewLayoutTest::paneContentOffsetAndRidingTitle() {
    PaneLayout::Input in = workedPane();
    in.headerBarsScroll = true;
    in.currentContentInsets = tlbr(61, 0, 82, 0);
    in.contentOffsetY = -61 + 100; // scrolled 100 points from rest
    PaneLayout out = PaneLayout::compute(in);
    QCOMPARE(out.titleFrame.y(), -100.0);
    QCOMPARE(out.headerFade.action, PaneLayout::Fade::Action::Hide);
    QVERIFY(!out.contentInsetsChanged);
    // Content moved down from its rest (typewriter scrolling on the first lines) leaves the
    // title bar at the top.
    in.contentOffsetY = -61 - 300;
    out = PaneLayout::compute(in);
    QCOMPARE(out.titleFrame.y(), 0.0);

    // Content resting above its top follows the new top inset; scrolled content keeps its place.
    in.currentContentInsets = tlbr(40, 0, 82, 0);
    in.contentOffsetY = -40;
    out = PaneLayout::compute(in);
    QVERIFY(out.resetOffset);
    QCOMPARE(out.contentOffsetY, -61.0);
    QCOMPARE(out.titleFrame.y(), 0.0);
    in.contentOffsetY = 300;
    out = PaneLayout::compute(in);
    QVERIFY(!out.resetOffset);
    QCOMPARE(out.contentOffsetY, 300.0);

    // The search bar replaces the title bar; with scrolling headers the fade is left alone.
    in.searchShown = true;
    out = PaneLayout::compute(in);
    QVERIFY(!out.titleShown);
    QCOMPARE(out.searchFrame, QRectF(0, 0, 375, 56));
    QCOMPARE(out.headerFade.action, PaneLayout::Fade::Action::Keep);
    QCOMPARE(out.toolbarFade.action, PaneLayout::Fade::Action::Keep);
}

void ViewLayoutTest::barGeometry() {
    QCOMPARE(BarLayout::barHeight(10.25), 21.0);
    QCOMPARE(BarLayout::barHeight(11), 22.0);

    const QRectF bar(0, 0, 400, 44);
    const QMarginsF none;
    QCOMPARE(BarLayout::titleFrame(bar, none, std::nullopt, std::nullopt, false),
             QRectF(32, 0, 336, 44));
    QCOMPARE(BarLayout::titleFrame(bar, none, 44.0, std::nullopt, false), QRectF(44, 0, 312, 44));
    QCOMPARE(BarLayout::titleFrame(bar, none, 60.0, std::nullopt, true), QRectF(100, 0, 200, 44));

    const BarLayout::ButtonSpec back{44, QMarginsF(5, 0, 10, 0)};
    const QMarginsF padding = tlbr(0, 12, 0, 12);
    auto placed = BarLayout::placeEdgeButtons(bar, padding, back, std::nullopt);
    QCOMPARE(placed.left->frame, QRectF(0, 0, 56, 44));
    QCOMPARE(placed.left->imageInsets, QMarginsF(17, 0, 10, 0));
    QCOMPARE(placed.remaining, QRectF(56, 0, 332, 44));

    BarLayout::EdgeOptions outside;
    outside.leftExtraWidth = 100;
    outside.leftX = -20;
    placed =
        BarLayout::placeEdgeButtons(bar, padding, BarLayout::ButtonSpec{60, {}}, back, outside);
    QCOMPARE(placed.left->frame, QRectF(-20, 0, 172, 44));
    QCOMPARE(placed.right->frame, QRectF(344, 0, 56, 44));
    QCOMPARE(placed.right->imageInsets, QMarginsF(5, 0, 22, 0));

    const QMarginsF padded = tlbr(3, 12, 6, 12);
    QCOMPARE(BarLayout::topDivider(bar, padded), QRectF(12, 3, 376, 1));
    QCOMPARE(BarLayout::bottomDivider(bar, padded), QRectF(12, 43, 376, 1));
    QCOMPARE(BarLayout::searchFrame(QRectF(0, 10, 300, 41), 30), QRectF(0, 16, 300, 30));
}

void ViewLayoutTest::titleTakesTheRoomItNeeds_data() {
    QTest::addColumn<double>("left"); // the left button's width, 0 for none
    QTest::addColumn<double>("right");
    QTest::addColumn<double>("wanted");
    QTest::addColumn<QRectF>("title");
    // A bar 300 wide with 20 of padding on either side.
    QTest::newRow("fits centred") << 0.0 << 50.0 << 150.0 << QRectF(70, 0, 160, 44);
    QTest::newRow("takes the side without a button")
        << 0.0 << 50.0 << 200.0 << QRectF(30, 0, 200, 44);
    QTest::newRow("wider than the room") << 0.0 << 50.0 << 260.0 << QRectF(20, 0, 210, 44);
    QTest::newRow("takes the narrower button's spare room")
        << 30.0 << 60.0 << 160.0 << QRectF(60, 0, 160, 44);
    QTest::newRow("no buttons, centred and wider") << 0.0 << 0.0 << 230.0 << QRectF(35, 0, 230, 44);
}

void ViewLayoutTest::titleTakesTheRoomItNeeds() {
    QFETCH(double, left);
    QFETCH(double, right);
    QFETCH(double, wanted);
    QFETCH(QRectF, title);
    const QRectF bar(0, 0, 300, 44);
    const QMarginsF padding = tlbr(0, 20, 0, 20);
    const auto spec = [](double width) {
        return width > 0 ? std::optional(BarLayout::ButtonSpec{width, {}}) : std::nullopt;
    };
    const auto width = [](double value) { return value > 0 ? std::optional(value) : std::nullopt; };
    const auto placed = BarLayout::placeEdgeButtons(bar, padding, spec(left), spec(right));
    const QRectF centred = BarLayout::titleFrame(bar, padding, width(left), width(right), false);
    const QRectF room = BarLayout::titleRoom(bar, padding, placed);
    const QRectF frame = BarLayout::titleFrameForWidth(centred, room, wanted);
    QCOMPARE(frame, title);
    // Never over a button.
    if (placed.left)
        QVERIFY(frame.left() >= placed.left->frame.right());
    if (placed.right)
        QVERIFY(frame.right() <= placed.right->frame.left());
}

void ViewLayoutTest::toolbarSpreading_data() {
    QTest::addColumn<DeviceTraits>("traits");
    QTest::addColumn<int>(
        "items"); // 3: button, flex, button, flex, button; 1: one button; 0: two buttons
    QTest::addColumn<QList<QRectF>>("frames");

    // A bar 221 wide without padding; buttons 40 wide.
    QTest::newRow("full-screen pad: 101 over two spaces, the point left over stays at the end")
        << pad(true) << 3
        << QList<QRectF>{
               QRectF(0, 0, 40, 44), {}, QRectF(90, 0, 40, 44), {}, QRectF(180, 0, 40, 44)};
    QTest::newRow("phone: the edge step moves the last button out")
        << phone() << 3
        << QList<QRectF>{
               QRectF(0, 0, 40, 44), {}, QRectF(90, 0, 40, 44), {}, QRectF(181, 0, 40, 44)};
    QTest::newRow("notched phone held sideways: 15 in from the left, 20 from the right")
        << phone(true, true) << 3
        << QList<QRectF>{
               QRectF(15, 0, 40, 44), {}, QRectF(90, 0, 40, 44), {}, QRectF(161, 0, 40, 44)};
    QTest::newRow("narrow pad window: first at 15, last at the edge")
        << pad(false) << 3
        << QList<QRectF>{
               QRectF(15, 0, 40, 44), {}, QRectF(90, 0, 40, 44), {}, QRectF(181, 0, 40, 44)};
    QTest::newRow("a single item stays at the left")
        << phone() << 1 << QList<QRectF>{QRectF(0, 0, 40, 44)};
    QTest::newRow("no flexible space: packed from the left, last moved out")
        << phone() << 0 << QList<QRectF>{QRectF(0, 0, 40, 44), QRectF(181, 0, 40, 44)};
}

void ViewLayoutTest::toolbarSpreading() {
    QFETCH(DeviceTraits, traits);
    QFETCH(int, items);
    ToolbarLayout::Input in;
    in.bounds = QRectF(0, 0, 221, 44);
    in.traits = traits;
    in.first = {40, {}};
    in.last = {40, {}};
    const ToolbarLayout::Item button{false, 40};
    const ToolbarLayout::Item flex{true, 0};
    if (items == 3) {
        // 221 - 3 x 40 = 101 shared by two spaces.
        in.items = {button, flex, button, flex, button};
    } else if (items == 1) {
        in.items = {button};
    } else {
        in.items = {button, button};
    }
    const ToolbarLayout out = ToolbarLayout::compute(in);
    QTEST(out.frames, "frames");
    if (items == 3) {
        QCOMPARE(out.flexibleWidth, 50.0);
    }
    if (items == 0) {
        QCOMPARE(out.flexibleWidth, 0.0);
    }
}

void ViewLayoutTest::scrollerThumb_data() {
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("contentHeight");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("bottom");

    QTest::newRow("content 1000 in 500, at rest: 2 to 249") << 0.0 << 1000.0 << 2.0 << 249.0;
    // 2.49 points long unadjusted; lengthened to about 24.9 around the same centre.
    QTest::newRow("content 100000 scrolled to the middle") << 49750.0 << 100000.0 << 236.0 << 262.0;
    QTest::newRow("pulled 40 beyond the top: lower end up to 199.2")
        << -40.0 << 1000.0 << 2.0 << 200.0;
    QTest::newRow("pulled 40 beyond the bottom") << 540.0 << 1000.0 << 298.0 << 498.0;
}

void ViewLayoutTest::scrollerThumb() {
    QFETCH(double, offset);
    QFETCH(double, contentHeight);
    ScrollerGeometry::Content content;
    content.offsetY = offset;
    content.contentHeight = contentHeight;
    content.viewHeight = 500;
    const auto thumb =
        ScrollerGeometry::thumbFrame(content, QRectF(0, 0, 10, 500), QSizeF(4, 8), 1.7);
    QVERIFY(thumb);
    QTEST(thumb->top(), "top");
    QTEST(thumb->bottom(), "bottom");
    QCOMPARE(thumb->width(), 7.0); // 4 x 1.7 = 6.8, made integral
    QCOMPARE(thumb->x(), 1.0);     // 10 - (6.8 + 2) = 1.2, rounded outwards

    content.contentHeight = 400;
    content.offsetY = 0;
    QVERIFY(!ScrollerGeometry::thumbFrame(content, QRectF(0, 0, 10, 500), QSizeF(4, 8), 2.3));
}

void ViewLayoutTest::scrollerTouchOffset() {
    ScrollerGeometry::Content content;
    content.insetTop = 20;
    content.insetBottom = 30;
    content.contentHeight = 950;
    content.viewHeight = 500;
    QCOMPARE(*ScrollerGeometry::offsetForTouch(250, 500, content), 0.5 * 500 - 20);
    QCOMPARE(*ScrollerGeometry::offsetForTouch(-40, 500, content), -20.0);
    QCOMPARE(*ScrollerGeometry::offsetForTouch(900, 500, content), 480.0);
    content.contentHeight = 100;
    QVERIFY(!ScrollerGeometry::offsetForTouch(250, 500, content));
}

void ViewLayoutTest::popupPlacement_data() {
    QTest::addColumn<QRectF>("anchor");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("statusBar");
    QTest::addColumn<QRectF>("content");

    QTest::newRow("below a title field")
        << QRectF(100, 20, 200, 30) << QSizeF(150, 300) << QPointF(0, 11) << 1 << false
        << QRectF(125, 66, 150, 300);
    QTest::newRow("below, no room there: above, whole")
        << QRectF(100, 700, 200, 30) << QSizeF(150, 200) << QPointF(0, 11) << 1 << false
        << QRectF(125, 484, 150, 200);
    QTest::newRow("above, no room there: below, whole")
        << QRectF(100, 40, 200, 30) << QSizeF(150, 200) << QPointF() << 0 << false
        << QRectF(125, 75, 150, 200);
    QTest::newRow("below a title scrolled out above the window: moved down, whole")
        << QRectF(100, -150, 200, 30) << QSizeF(150, 400) << QPointF(0, 11) << 1 << false
        << QRectF(125, 10, 150, 400);
    QTest::newRow("room on neither side: moved up over its anchor, whole")
        << QRectF(100, 300, 200, 30) << QSizeF(150, 500) << QPointF() << 1 << false
        << QRectF(125, 258, 150, 500);
    QTest::newRow("taller than the window: cut 10 from each edge")
        << QRectF(100, 20, 200, 30) << QSizeF(150, 900) << QPointF(0, 11) << 1 << false
        << QRectF(125, 10, 150, 748);
    QTest::newRow("centred in the view above a 300 keyboard")
        << QRectF(0, 0, 800, 468) << QSizeF(200, 100) << QPointF() << 8 << false
        << QRectF(300, 184, 200, 100);
    QTest::newRow("status bar shown: never above 25")
        << QRectF(0, 0, 800, 768) << QSizeF(200, 100) << QPointF() << 9 << true
        << QRectF(300, 25, 200, 100);
    QTest::newRow("right aligned below") << QRectF(500, 100, 100, 40) << QSizeF(200, 100)
                                         << QPointF() << 4 << false << QRectF(400, 145, 200, 100);
    QTest::newRow("centred on the top edge: moved down, whole")
        << QRectF(0, 0, 800, 768) << QSizeF(200, 400) << QPointF() << 9 << false
        << QRectF(300, 10, 200, 400);
    QTest::newRow("near the left edge: moved right, whole, its border inside")
        << QRectF(0, 20, 100, 30) << QSizeF(300, 100) << QPointF() << 1 << false
        << QRectF(10, 55, 300, 100);
    QTest::newRow("near the right edge: moved left, whole")
        << QRectF(700, 20, 100, 30) << QSizeF(300, 100) << QPointF() << 1 << false
        << QRectF(490, 55, 300, 100);
    QTest::newRow("wider than the window: cut at both sides")
        << QRectF(300, 20, 100, 30) << QSizeF(900, 100) << QPointF() << 1 << false
        << QRectF(5, 55, 790, 100);
    QTest::newRow("other values: left and top aligned")
        << QRectF(100, 100, 100, 40) << QSizeF(200, 100) << QPointF() << 2 << false
        << QRectF(100, 105, 200, 100);
}

void ViewLayoutTest::popupPlacement() {
    PopupLayout::Input in;
    in.bounds = QRectF(0, 0, 800, 768);
    QFETCH(QRectF, anchor);
    QFETCH(QSizeF, size);
    QFETCH(QPointF, offset);
    QFETCH(int, position);
    QFETCH(bool, statusBar);
    in.anchor = anchor;
    in.contentSize = size;
    in.offset = offset;
    in.position = position;
    in.statusBarShown = statusBar;
    const PopupLayout out = PopupLayout::compute(in);
    QTEST(out.content, "content");
    QCOMPARE(out.border, out.content.adjusted(-10, -10, 10, 10));
}

void ViewLayoutTest::menuSizes() {
    QCOMPARE(MenuLayout::rowHeight(23.5), 30.0);
    MenuLayout::Row row;
    row.text = QString(33, QLatin1Char('x'));
    QCOMPARE(MenuLayout::height(row, 30), 50.0);
    row.text = QString(32, QLatin1Char('x'));
    QCOMPARE(MenuLayout::height(row, 30), 30.0);
    QCOMPARE(MenuLayout::height(MenuLayout::Row{{}, 0, 0, false, true}, 30), 10.0);

    const QList<MenuLayout::Row> rows = {{QStringLiteral("a"), 100, 2, true, false},
                                         {QStringLiteral("b"), 120, 0, false, false}};
    QCOMPARE(MenuLayout::width(rows, 800), 166.0); // 100 + 20 + 30 + 16
    QCOMPARE(MenuLayout::width({{QStringLiteral("wide"), 900, 0, false, false}}, 800), 320.0);
    QCOMPARE(MenuLayout::width({}, 800), 0.0);
}

void ViewLayoutTest::keyboardCoverage_data() {
    QTest::addColumn<QRectF>("keyboard");
    QTest::addColumn<bool>("allowance");
    QTest::addColumn<double>("covered");
    QTest::addColumn<bool>("hardware");

    // View: (0, 0, 375, 667) in window coordinates.
    QTest::newRow("software keyboard 291") << QRectF(0, 376, 375, 291) << false << 291.0 << false;
    QTest::newRow("258 tall, 44 overlapping: hardware")
        << QRectF(0, 623, 375, 258) << false << 0.0 << true;
    QTest::newRow("notched: 34 shorter is software")
        << QRectF(0, 400, 375, 301) << true << 267.0 << false;
    QTest::newRow("notched: 35 shorter is hardware")
        << QRectF(0, 400, 375, 302) << true << 0.0 << true;
    QTest::newRow("no notch: any shortfall is hardware")
        << QRectF(0, 400, 375, 268) << false << 0.0 << true;
    QTest::newRow("keyboard beside the view covers nothing")
        << QRectF(400, 400, 375, 267) << false << 0.0 << true;
}

void ViewLayoutTest::keyboardCoverage() {
    QFETCH(QRectF, keyboard);
    QFETCH(bool, allowance);
    const auto coverage = KeyboardCoverage::compute(QRectF(0, 0, 375, 667), keyboard, allowance);
    QTEST(coverage.coveredHeight, "covered");
    QTEST(coverage.hardwareKeyboard, "hardware");
}

void ViewLayoutTest::keyboardSkipperSwallowsTwoAndExpires() {
    KeyboardEventSkipper skipper;
    skipper.arm(true, 1000);
    QVERIFY(skipper.shouldSkip(1100));
    QVERIFY(skipper.shouldSkip(1200));
    QVERIFY(!skipper.shouldSkip(1300));

    skipper.arm(false, 2000);
    QVERIFY(!skipper.shouldSkip(2001));

    // Armed, but the events never came: a later, unrelated event is not swallowed.
    skipper.arm(true, 3000);
    QVERIFY(skipper.shouldSkip(3100));
    QVERIFY(!skipper.shouldSkip(3000 + KeyboardEventSkipper::lifetimeMs + 1));
    QVERIFY(!skipper.isArmed(3000 + KeyboardEventSkipper::lifetimeMs + 2));
}

QTEST_APPLESS_MAIN(ViewLayoutTest)
#include "tst_viewlayout.moc"
