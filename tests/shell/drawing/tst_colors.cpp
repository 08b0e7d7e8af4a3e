#include "shell/drawing/ColorAdditions.h"
#include "shell/drawing/CurrentAppearance.h"

#include "TestSandbox.h"

#include <QSignalSpy>
#include <QTest>

using platform::Device;

class ColorsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hexStrings_data();
    void hexStrings();
    void hexFromColors_data();
    void hexFromColors();
    void componentsOfOtherModelsAreZero();
    void pairsFollowTheAppearance_data();
    void pairsFollowTheAppearance();
    void appearanceChangesAreAnnounced();
    void olderSystemsKeepOnlyTheLightColour();
};

void ColorsTest::hexStrings_data() {
    QTest::addColumn<QString>("string");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QList<int>>("rgba");

    QTest::newRow("six digits") << "336699" << true << QList<int>{0x33, 0x66, 0x99, 0xFF};
    QTest::newRow("eight digits") << "33669980" << true << QList<int>{0x33, 0x66, 0x99, 0x80};
    QTest::newRow("three digits read as RGBA") << "FFF" << true << QList<int>{0, 0, 0x0F, 0xFF};
    QTest::newRow("prefix makes eight characters")
        << "0x336699" << true << QList<int>{0, 0x33, 0x66, 0x99};
    QTest::newRow("lower case, leading blanks") << "  ff" << true << QList<int>{0, 0, 0, 0xFF};
    QTest::newRow("digits then junk, six characters")
        << "12gg56" << true << QList<int>{0, 0, 0x12, 0xFF};
    QTest::newRow("too many digits saturate")
        << "123456789" << true << QList<int>{0xFF, 0xFF, 0xFF, 0xFF};
    QTest::newRow("number sign") << "#336699" << false << QList<int>{};
    QTest::newRow("empty") << "" << false << QList<int>{};
    QTest::newRow("no digits") << "zz" << false << QList<int>{};
}

void ColorsTest::hexStrings() {
    QFETCH(QString, string);
    QFETCH(bool, valid);
    QFETCH(QList<int>, rgba);
    const QColor color = ColorAdditions::colorWithHexString(string);
    QCOMPARE(color.isValid(), valid);
    if (valid) {
        QCOMPARE((QList<int>{color.red(), color.green(), color.blue(), color.alpha()}), rgba);
    }
}

void ColorsTest::hexFromColors_data() {
    QTest::addColumn<QColor>("color");
    QTest::addColumn<quint32>("hex");
    QTest::addColumn<QString>("string");

    QTest::newRow("mid grey rounds half up")
        << QColor::fromRgbF(0.5, 0.5, 0.5) << 0x808080u << "808080";
    QTest::newRow("extended range is clamped")
        << QColor::fromRgbF(1.2f, 0.0f, -0.3f) << 0xFF0000u << "FF0000";
    QTest::newRow("round trip") << ColorAdditions::colorWithHexString("336699") << 0x336699u
                                << "336699";
    QTest::newRow("alpha ignored") << QColor(1, 2, 3, 4) << 0x010203u << "010203";
    QTest::newRow("HSV counts as RGB") << QColor::fromHsv(0, 255, 255) << 0xFF0000u << "FF0000";
    QTest::newRow("CMYK gives 0") << QColor::fromCmyk(0, 255, 255, 0) << 0u << "000000";
    QTest::newRow("invalid gives 0") << QColor() << 0u << "000000";
}

void ColorsTest::hexFromColors() {
    QFETCH(QColor, color);
    QFETCH(quint32, hex);
    QFETCH(QString, string);
    QCOMPARE(ColorAdditions::rgbHex(color), hex);
    QCOMPARE(ColorAdditions::hexStringFromColorNoAlpha(color), string);
}

void ColorsTest::componentsOfOtherModelsAreZero() {
    for (const QColor &color : {QColor::fromCmyk(10, 20, 30, 40), QColor()}) {
        QVERIFY(!ColorAdditions::canProvideRGBComponents(color));
        QCOMPARE(ColorAdditions::red(color), 0.0);
        QCOMPARE(ColorAdditions::green(color), 0.0);
        QCOMPARE(ColorAdditions::blue(color), 0.0);
        qreal r = 7, g = 7, b = 7, a = 7;
        QVERIFY(!ColorAdditions::red(color, &r, &g, &b, &a));
        QCOMPARE((QList<qreal>{r, g, b, a}), (QList<qreal>{7, 7, 7, 7}));
    }
    const QColor extended = QColor::fromRgbF(1.2f, 0.25f, 0.5f, 0.5f);
    QCOMPARE(ColorAdditions::colorSpaceModel(extended), ColorAdditions::ColorSpaceModel::RGB);
    QVERIFY(qAbs(ColorAdditions::red(extended) - 1.2) < 0.01); // kept beyond 1
    qreal alpha = 0;
    QVERIFY(ColorAdditions::red(extended, nullptr, nullptr, nullptr, &alpha));
    QCOMPARE(alpha, 0.5);
}

void ColorsTest::pairsFollowTheAppearance_data() {
    QTest::addColumn<QColor>("light");
    QTest::addColumn<QColor>("dark");
    QTest::addColumn<bool>("darkAppearance");
    QTest::addColumn<QColor>("expected");

    const QColor paper(Qt::white), ink(Qt::black);
    QTest::newRow("light") << paper << ink << false << paper;
    QTest::newRow("dark") << paper << ink << true << ink;
    QTest::newRow("no dark member, light") << paper << QColor() << false << paper;
    QTest::newRow("no dark member, dark") << paper << QColor() << true << paper;
}

void ColorsTest::pairsFollowTheAppearance() {
    QFETCH(QColor, light);
    QFETCH(QColor, dark);
    QFETCH(bool, darkAppearance);
    QFETCH(QColor, expected);
    const ColorPair pair = ColorAdditions::dm_colorWithColorLight(light, dark);
    const auto appearance = darkAppearance ? Device::Appearance::Dark : Device::Appearance::Light;
    QCOMPARE(pair.resolved(appearance), expected);

    // Resolved when used, not when made.
    CurrentAppearance::setAppearance(appearance);
    const QColor used = pair;
    QCOMPARE(used, expected);
    CurrentAppearance::setAppearance(Device::Appearance::Light);
}

void ColorsTest::appearanceChangesAreAnnounced() {
    CurrentAppearance::setAppearance(Device::Appearance::Light);
    QSignalSpy spy(&CurrentAppearance::instance(), &CurrentAppearance::appearanceChanged);
    CurrentAppearance::setAppearance(Device::Appearance::Dark);
    CurrentAppearance::setAppearance(Device::Appearance::Dark);
    QVERIFY(CurrentAppearance::isDark());
    CurrentAppearance::setAppearance(Device::Appearance::Light);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).value<Device::Appearance>(), Device::Appearance::Dark);
    QCOMPARE(spy.at(1).at(0).value<Device::Appearance>(), Device::Appearance::Light);
}

void ColorsTest::olderSystemsKeepOnlyTheLightColour() {
    qputenv("KELVORA_SYSTEM_VERSION", "12.4");
    const ColorPair pair = ColorAdditions::dm_colorWithColorLight(Qt::white, Qt::black);
    qunsetenv("KELVORA_SYSTEM_VERSION");
    QVERIFY(!pair.hasDark());
    QCOMPARE(pair.resolved(Device::Appearance::Dark), QColor(Qt::white));
    QVERIFY(ColorAdditions::dm_colorWithColorLight(Qt::white, Qt::black).hasDark());
}

QTEST_GUILESS_MAIN(ColorsTest)
#include "tst_colors.moc"
