#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "settings/appearance/ColorBubbleView.h"
#include "settings/appearance/HexColorView.h"
#include "settings/appearance/HexColorViewController.h"
#include "settings/appearance/ZelmColorPickerWheelGradientView.h"
#include "settings/kit/HexColorWheelDelegate.h"

#include "ScreenPixels.h"
#include "TestSandbox.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using settings::HexColorView;
using settings::HexColorViewController;

namespace {

struct RecordingRow : HexColorWheelDelegate {
    QList<QColor> colors;
    QList<int> tags;
    void colorPicker(platform::ViewController *, const QColor &color, int userTag) override {
        colors.append(color);
        tags.append(userTag);
    }
};

struct RecordingScreen : settings::HexColorDelegate {
    QStringList hexes;
    void callSelectedColorWithTag(const QString &hex) override { hexes.append(hex); }
};

// A wheel view of a known size, reporting to a recorder.
struct Wheel {
    HexColorView view;
    RecordingScreen screen;
    explicit Wheel(const QColor &start) {
        view.resize(500, 520);
        view.show();
        view.setColor(start);
        view.setHexcolorDelegate(&screen);
    }
    QRect map() const { return view.hueImage()->geometry(); }
    QRect brightness() const { return view.brightnessView()->geometry(); }
    QRect saturation() const { return view.saturationView()->geometry(); }
};

} // namespace

class ColorWheelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layoutFollowsTheSize();
    void sameColourIsNotReportedAgain();
    void hueMapEdgesAndClamping();
    void barEdgesAndClamping_data();
    void barEdgesAndClamping();
    void blackStaysBlackUntilBrightnessMoves();
    void aTouchKeepsItsArea();
    void greyPutsTheBubbleBottomLeft();
    void hexField_data();
    void hexField();
    void gradientNeedsBothColours();
    void screenReportsEveryChangeButNotTheOpening();
    void previewStartsFromTheRowTag_data();
    void previewStartsFromTheRowTag();
    void screenshots();
};

void ColorWheelTest::layoutFollowsTheSize() {
    Wheel wheel(Qt::blue);
    QCOMPARE(wheel.view.rgbTextField()->geometry(), QRect(10, 10, 144, 50));
    QCOMPARE(wheel.view.colorPreviewView()->geometry(), QRect(164, 10, 500 - 174, 50));
    QCOMPARE(wheel.map(), QRect(10, 70, 480, 520 - 220));
    QCOMPARE(wheel.saturation(), QRect(10, 70 + 300 + 10, 480, 40));
    QCOMPARE(wheel.brightness(), QRect(10, 380 + 40 + 10, 480, 40));
    QCOMPARE(wheel.view.colorPreviewView()->text(), QStringLiteral("Text Color"));
    // The hue map image: red at the top left, white along the bottom.
    const QImage map = HexColorView::hueMapImage(QSize(100, 50));
    QCOMPARE(QColor(map.pixel(0, 0)), QColor(255, 0, 0));
    QVERIFY(qAbs(QColor(map.pixel(33, 0)).hue() - 119) <= 2);
    QVERIFY(QColor(map.pixel(60, 49)).saturation() < 8);
}

void ColorWheelTest::sameColourIsNotReportedAgain() {
    Wheel wheel(QColor(0x33, 0x66, 0x99));
    QVERIFY(wheel.screen.hexes.isEmpty());
    wheel.view.setColor(QColor(0x33, 0x66, 0x99));
    QVERIFY(wheel.screen.hexes.isEmpty());
    wheel.view.setColor(QColor(0x33, 0x66, 0x9A));
    QCOMPARE(wheel.screen.hexes, QStringList{QStringLiteral("33669A")});
    QCOMPARE(wheel.view.rgbTextField()->text(), QStringLiteral("33669A"));
}

void ColorWheelTest::hueMapEdgesAndClamping() {
    Wheel wheel(Qt::black);
    wheel.view.setColor(QColor(10, 200, 30));
    wheel.screen.hexes.clear();
    const QRect map = wheel.map();
    wheel.view.handleTouchEvent(map.topLeft());
    QCOMPARE(wheel.view.hue(), 0.0);
    QCOMPARE(wheel.view.saturation(), 1.0);
    QVERIFY(wheel.view.focusView() == wheel.view.hueImage());
    // Far outside the bottom right: clamped one point inside the edges.
    wheel.view.handleTouchEvent(map.bottomRight() + QPoint(200, 200));
    QVERIFY(qAbs(wheel.view.hue() - double(map.width() - 1) / map.width()) < 1e-3);
    QVERIFY(qAbs(wheel.view.saturation() - 1.0 / map.height()) < 1e-3);
    QCOMPARE(wheel.screen.hexes.size(), 2);
    // The bubble follows the touch.
    QCOMPARE(wheel.view.colorBubble()->geometry().center() + QPoint(1, 1), map.bottomRight());
    wheel.view.endTouch();
    QVERIFY(!wheel.view.focusView());
}

void ColorWheelTest::barEdgesAndClamping_data() {
    QTest::addColumn<bool>("brightnessBar");
    QTest::newRow("brightness") << true;
    QTest::newRow("saturation") << false;
}

void ColorWheelTest::barEdgesAndClamping() {
    QFETCH(bool, brightnessBar);
    Wheel wheel(QColor::fromHsvF(0.5f, 0.5f, 0.5f));
    const QRect bar = brightnessBar ? wheel.brightness() : wheel.saturation();
    const auto value = [&]() {
        return brightnessBar ? wheel.view.brightness() : wheel.view.saturation();
    };
    wheel.view.handleTouchEvent(QPoint(bar.left(), bar.center().y()));
    QVERIFY(qAbs(value() - 1.0) < 1e-4);
    wheel.view.handleTouchEvent(QPoint(bar.right() + 300, bar.center().y()));
    QVERIFY(qAbs(value() - 1.0 / bar.width()) < 1e-3);
    QVERIFY(value() > 0);
    QCOMPARE(wheel.screen.hexes.size(), 2);
}

void ColorWheelTest::blackStaysBlackUntilBrightnessMoves() {
    Wheel wheel(Qt::black);
    const QRect map = wheel.map();
    const QPoint greenish(map.x() + map.width() / 3, map.y());
    wheel.view.handleTouchEvent(greenish);
    wheel.view.endTouch();
    QVERIFY(wheel.screen.hexes.isEmpty());
    QCOMPARE(wheel.view.rgbTextField()->text(), QStringLiteral("000000"));
    QCOMPARE(wheel.view.colorBubble()->geometry().center().x() + 1, greenish.x());
    // The bars show the chosen hue already.
    QVERIFY(qAbs(wheel.view.saturationView()->color1().hueF() - 1.0 / 3) < 0.01);
    const QRect bar = wheel.brightness();
    wheel.view.handleTouchEvent(QPoint(bar.left(), bar.center().y()));
    QCOMPARE(wheel.screen.hexes.size(), 1);
    const QColor picked = wheel.view.color().toRgb();
    QCOMPARE(picked.red(), 0);
    QCOMPARE(picked.green(), 255);
    QCOMPARE(picked.blue(), 0);
}

void ColorWheelTest::aTouchKeepsItsArea() {
    Wheel wheel(QColor(200, 100, 50));
    const QRect map = wheel.map();
    QTest::mousePress(&wheel.view, Qt::LeftButton, {}, map.center());
    const double brightness = wheel.view.brightness();
    // Dragging down over the bars still works on the map, at its bottom edge.
    QTest::mouseMove(&wheel.view, wheel.brightness().center());
    QMouseEvent move(QEvent::MouseMove, QPointF(wheel.brightness().center()),
                     QPointF(wheel.view.mapToGlobal(wheel.brightness().center())), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&wheel.view, &move);
    QVERIFY(qAbs(wheel.view.saturation() - 1.0 / map.height()) < 1e-3);
    QCOMPARE(wheel.view.brightness(), brightness);
    QTest::mouseRelease(&wheel.view, Qt::LeftButton, {}, wheel.brightness().center());
    QVERIFY(!wheel.view.focusView());
    // A touch that starts outside every area does nothing until it reaches one.
    const int reports = wheel.screen.hexes.size();
    wheel.view.handleTouchEvent(QPoint(2, 2));
    QCOMPARE(wheel.screen.hexes.size(), reports);
    QVERIFY(!wheel.view.focusView());
}

void ColorWheelTest::greyPutsTheBubbleBottomLeft() {
    Wheel wheel(QColor(128, 128, 128));
    const QRect map = wheel.map();
    QCOMPARE(wheel.view.colorBubble()->geometry().center() + QPoint(1, 1),
             QPoint(map.x(), map.y() + map.height()));
}

void ColorWheelTest::hexField_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("reported");
    QTest::newRow("lower case stays") << "ff0000"
                                      << "ff0000" << QStringList{"FF0000"};
    QTest::newRow("leading hexadecimal part") << "12zzzz"
                                              << "000012" << QStringList{"000012"};
    QTest::newRow("too short") << "12345"
                               << "12345" << QStringList{};
    QTest::newRow("seventh character refused") << "0000ff9"
                                               << "0000ff" << QStringList{"0000FF"};
    QTest::newRow("not hexadecimal") << "zzzzzz"
                                     << "zzzzzz" << QStringList{};
}

void ColorWheelTest::hexField() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QStringList, reported);
    Wheel wheel(QColor(1, 2, 3));
    wheel.view.rgbTextField()->clear();
    QTest::keyClicks(wheel.view.rgbTextField(), typed);
    QCOMPARE(wheel.view.rgbTextField()->text(), shown);
    QCOMPARE(wheel.screen.hexes, reported);
}

void ColorWheelTest::gradientNeedsBothColours() {
    settings::ZelmColorPickerWheelGradientView bar;
    bar.resize(200, 40);
    bar.setColor1(QColor(255, 0, 0, 10));
    QVERIFY(!bar.gradient());
    bar.setColor2(Qt::blue);
    QVERIFY(bar.gradient());
    const QGradientStops stops = bar.gradient()->stops();
    QCOMPARE(stops.size(), 2);
    QCOMPARE(stops.first().second, QColor(255, 0, 0));
    QCOMPARE(stops.last().second, QColor(0, 0, 255));
    const QImage image = bar.grab().toImage();
    QVERIFY(QColor(image.pixel(3, 20)).red() > 240);
    QVERIFY(QColor(image.pixel(196, 20)).blue() > 240);
}

void ColorWheelTest::screenReportsEveryChangeButNotTheOpening() {
    platform::Window window;
    window.resize(800, 700);
    auto *wheelScreen = new HexColorViewController();
    RecordingRow row;
    wheelScreen->setHexColor(QColor(0x12, 0x34, 0x56));
    wheelScreen->setUserTag(3);
    wheelScreen->setColorTag(1);
    wheelScreen->setDelegate(&row);
    platform::ViewController root;
    window.setRootViewController(&root);
    window.show();
    root.presentViewController(new platform::NavigationController(wheelScreen), false);
    QVERIFY(wheelScreen->wheelView());
    QVERIFY(row.colors.isEmpty());
    HexColorView *view = wheelScreen->wheelView();
    QCOMPARE(view->rgbTextField()->text(), QStringLiteral("123456"));
    QCoreApplication::processEvents();
    QCOMPARE(view->geometry(),
             HexColorViewController::wheelFrame(wheelScreen->view()->rect(), true, true));
    // A drag across the map writes at every move that changes the colour.
    const QRect map = view->hueImage()->geometry();
    for (int step = 0; step < 5; ++step)
        view->handleTouchEvent(map.topLeft() + QPoint(step * 20, step * 10));
    view->endTouch();
    QCOMPARE(row.colors.size(), 5);
    QCOMPARE(row.tags, QList<int>(5, 3));
    for (const QColor &color : std::as_const(row.colors))
        QCOMPARE(color.alpha(), 255);
    QCOMPARE(row.colors.last().name().toUpper().mid(1), view->rgbTextField()->text());
    // A second appearance keeps the same wheel.
    wheelScreen->viewWillAppear(false);
    QCOMPARE(wheelScreen->wheelView(), view);
    root.dismissViewController(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ColorWheelTest::previewStartsFromTheRowTag_data() {
    QTest::addColumn<int>("userTag");
    QTest::addColumn<int>("colorTag");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");
    const QColor picked(0xAA, 0x22, 0x11);
    QTest::newRow("first row") << 0 << 1 << picked << QColor(Qt::white);
    QTest::newRow("second row") << 1 << 1 << QColor(Qt::black) << picked;
    QTest::newRow("third row") << 2 << 1 << QColor(Qt::black) << QColor(Qt::white);
    QTest::newRow("no colour tag") << 0 << 0 << QColor(Qt::black) << QColor(Qt::white);
}

void ColorWheelTest::previewStartsFromTheRowTag() {
    QFETCH(int, userTag);
    QFETCH(int, colorTag);
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    HexColorViewController wheelScreen;
    wheelScreen.setHexColor(QColor(0xAA, 0x22, 0x11));
    wheelScreen.setUserTag(userTag);
    wheelScreen.setColorTag(colorTag);
    wheelScreen.viewWillAppear(false);
    QCOMPARE(wheelScreen.wheelView()->previewTextColor().rgb(), text.rgb());
    QCOMPARE(wheelScreen.wheelView()->previewBackgroundColor().rgb(), background.rgb());
}

void ColorWheelTest::screenshots() {
    for (const bool dark : {false, true}) {
        platform::Window window;
        window.resize(800, 700);
        if (dark) {
            QPalette palette = window.palette();
            palette.setColor(QPalette::Window, QColor(28, 28, 30));
            palette.setColor(QPalette::WindowText, Qt::white);
            window.setPalette(palette);
        }
        auto *wheelScreen = new HexColorViewController();
        wheelScreen->setHexColor(QColor(0x2E, 0x7D, 0x32));
        wheelScreen->setColorTag(1);
        wheelScreen->setTitle(QStringLiteral("Text Color"));
        platform::ViewController root;
        window.setRootViewController(&root);
        window.show();
        root.presentViewController(new platform::NavigationController(wheelScreen), false);
        QCoreApplication::processEvents();
        const QString folder = QDir(qEnvironmentVariable("KELVORA_BUILD_DIR", QDir::tempPath()))
                                   .filePath("screenshots");
        QVERIFY(QDir().mkpath(folder));
        const QImage shot = window.grab().toImage();
        QVERIFY(shot.save(QDir(folder).filePath(dark ? QStringLiteral("colorwheel-dark.png")
                                                     : QStringLiteral("colorwheel-light.png"))));
        // The bubble sits on the map where the colour's hue and saturation are.
        HexColorView *view = wheelScreen->wheelView();
        const QPoint bubble = view->colorBubble()->geometry().center();
        const QRect map = view->hueImage()->geometry();
        QVERIFY(map.contains(bubble));
        // On screen the preview's text is in the colour.
        const QRect preview(view->colorPreviewView()->mapTo(&window, QPoint(0, 0)),
                            view->colorPreviewView()->size());
        QVERIFY(ScreenPixels::pixelsNear(shot, preview, QColor(0x2E, 0x7D, 0x32), 40) > 30);
        root.dismissViewController(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QTEST_MAIN(ColorWheelTest)
#include "tst_colorwheel.moc"
