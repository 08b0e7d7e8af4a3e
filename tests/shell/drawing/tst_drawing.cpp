#include "shell/drawing/Drawing.h"
#include "shell/drawing/ImageAdditions.h"
#include "shell/drawing/ResponderAdditions.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <numbers>

class DrawingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tintingFollowsTheAlpha();
    void fade_data();
    void fade();
    void roundedRect_data();
    void roundedRect();
    void pasteInsertsAtTheCaret();
};

void DrawingTest::tintingFollowsTheAlpha() {
    QImage shape(3, 1, QImage::Format_ARGB32);
    shape.setPixelColor(0, 0, QColor(0, 0, 0, 255));
    shape.setPixelColor(1, 0, QColor(0, 0, 255, 128));
    shape.setPixelColor(2, 0, QColor(0, 255, 0, 0));
    shape.setDevicePixelRatio(2);

    const QImage tinted = ImageAdditions::colorizeImage(shape, QColor(200, 10, 20));
    QCOMPARE(tinted.size(), shape.size());
    QCOMPARE(tinted.devicePixelRatio(), 2.0);
    QCOMPARE(tinted.pixelColor(0, 0), QColor(200, 10, 20));
    const QColor half = tinted.pixelColor(1, 0);
    QVERIFY(qAbs(half.alpha() - 128) <= 1);
    QVERIFY(qAbs(half.red() - 200) <= 2 && half.green() <= 12 && half.blue() <= 22);
    QCOMPARE(tinted.pixelColor(2, 0).alpha(), 0);

    QVERIFY(ImageAdditions::colorizeImage(QImage(), Qt::red).isNull());
}

void DrawingTest::fade_data() {
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<qreal>("angle");

    QTest::newRow("angle 0, scale 1") << 1.0 << 0.0;
    QTest::newRow("angle 0, scale 2") << 2.0 << 0.0;
    QTest::newRow("angle 0, scale 3") << 3.0 << 0.0;
    QTest::newRow("angle pi, scale 1") << 1.0 << std::numbers::pi;
    QTest::newRow("angle pi, scale 2") << 2.0 << std::numbers::pi;
}

// 100 by 20 inside a wider canvas: solid over the first tenth, transparent at the far edge,
// fading steadily between, nothing outside the rectangle.
void DrawingTest::fade() {
    QFETCH(qreal, scale);
    QFETCH(qreal, angle);
    QImage canvas(QSize(120, 20) * scale, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(scale);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    DrawFadeFunction(&painter, QColor(255, 0, 0), QRectF(10, 0, 100, 20), angle);
    painter.end();

    const bool fromLeft = angle < 1;
    const int y = int(10 * scale);
    auto alphaAt = [&](qreal x) { // x in points, measured from the solid edge
        const qreal pointX = fromLeft ? 10 + x : 110 - x;
        return canvas.pixelColor(int(pointX * scale), y).alpha();
    };
    for (const qreal x : {0.5, 5.0, 9.0}) {
        QCOMPARE(alphaAt(x), 255);
    }
    QCOMPARE(canvas.pixelColor(int(12 * scale), y).red(), 255);
    QVERIFY2(alphaAt(99.6) <= 6, qPrintable(QString::number(alphaAt(99.6))));
    QVERIFY(qAbs(alphaAt(55) - 128) <= 6);
    int previous = 256;
    for (qreal x = 10; x < 100; x += 7) {
        const int alpha = alphaAt(x);
        QVERIFY(alpha < previous);
        previous = alpha;
    }
    QCOMPARE(canvas.pixelColor(int(5 * scale), y).alpha(), 0);
    QCOMPARE(canvas.pixelColor(int(115 * scale), y).alpha(), 0);
}

void DrawingTest::roundedRect_data() {
    QTest::addColumn<int>("radius");
    QTest::addColumn<bool>("cornerFilled");

    QTest::newRow("radius 0 is a plain rectangle") << 0 << true;
    QTest::newRow("negative radius counts as 0") << -5 << true;
    QTest::newRow("rounded") << 8 << false;
}

void DrawingTest::roundedRect() {
    QFETCH(int, radius);
    QFETCH(bool, cornerFilled);
    QPainterPath path;
    path.addEllipse(QRectF(100, 100, 5, 5)); // replaced, not kept
    const QRectF rect(10, 10, 40, 30);
    CGContextAddRoundedRect(&path, radius, rect);
    QCOMPARE(path.boundingRect(), rect);

    QImage canvas(60, 50, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.fillPath(path, Qt::black);
    painter.end();
    QCOMPARE(canvas.pixelColor(10, 10).alpha() == 255, cornerFilled);
    QCOMPARE(canvas.pixelColor(49, 39).alpha() == 255, cornerFilled);
    QCOMPARE(canvas.pixelColor(30, 10).alpha(), 255); // edge middle
    QCOMPARE(canvas.pixelColor(30, 25).alpha(), 255);
    QCOMPARE(canvas.pixelColor(5, 5).alpha(), 0);
}

void DrawingTest::pasteInsertsAtTheCaret() {
    QLineEdit edit(QStringLiteral("ab"));
    edit.setCursorPosition(1);
    QVERIFY(ResponderAdditions::pasteInsertText(&edit, QStringLiteral("XY")));
    QCOMPARE(edit.text(), QStringLiteral("aXYb"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("XY"));

    QObject plain;
    QVERIFY(!ResponderAdditions::pasteInsertText(&plain, QStringLiteral("no")));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("XY"));
}

QTEST_MAIN(DrawingTest)
#include "tst_drawing.moc"
