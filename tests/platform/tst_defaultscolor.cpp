#include "platform/UserDefaults.h"
#include "platform/gui/DefaultsColor.h"

#include "TestSandbox.h"

#include <QTest>

using platform::UserDefaults;

class DefaultsColorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsesOnlyTheDocumentedForms_data();
    void parsesOnlyTheDocumentedForms();
    void formatsAsAlphaRedGreenBlue_data();
    void formatsAsAlphaRedGreenBlue();
    void coloursRoundTripThroughTheDefaultsFile();
};

void DefaultsColorTest::parsesOnlyTheDocumentedForms_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("opaque green") << "#FF00FF00" << QColor(0, 255, 0);
    QTest::newRow("lower case, half alpha") << "#805d6c79" << QColor(93, 108, 121, 128);
    QTest::newRow("transparent") << "#00000000" << QColor(0, 0, 0, 0);
    QTest::newRow("six digits are opaque") << "#01796F" << QColor(1, 121, 111);
    QTest::newRow("surrounding blanks") << " #FFFFFFFF\n" << QColor(255, 255, 255);
    QTest::newRow("no hash") << "FF00FF00" << QColor();
    QTest::newRow("seven digits") << "#FF00FF0" << QColor();
    QTest::newRow("nine digits") << "#FF00FF000" << QColor();
    QTest::newRow("not hex") << "#GG00FF00" << QColor();
    QTest::newRow("sign inside") << "#+F00FF00" << QColor();
    QTest::newRow("colour name") << "red" << QColor();
    QTest::newRow("empty") << "" << QColor();
}

void DefaultsColorTest::parsesOnlyTheDocumentedForms() {
    QFETCH(QString, text);
    QFETCH(QColor, expected);
    const QColor parsed = platform::parseColor(text);
    QCOMPARE(parsed.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(parsed.rgba(), expected.rgba());
    }
}

void DefaultsColorTest::formatsAsAlphaRedGreenBlue_data() {
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("expected");
    QTest::newRow("opaque") << QColor(93, 108, 121) << "#FF5D6C79";
    QTest::newRow("translucent") << QColor(0, 255, 0, 16) << "#1000FF00";
    QTest::newRow("hsv colour") << QColor::fromHsv(0, 255, 255) << "#FFFF0000";
    QTest::newRow("invalid") << QColor() << QString();
}

void DefaultsColorTest::formatsAsAlphaRedGreenBlue() {
    QFETCH(QColor, color);
    QFETCH(QString, expected);
    QCOMPARE(platform::formatColor(color), expected);
}

void DefaultsColorTest::coloursRoundTripThroughTheDefaultsFile() {
    TestSandbox sandbox;
    const QString file = sandbox.path() + QStringLiteral("/defaults.ini");
    const QColor ink(12, 34, 56, 200);
    {
        UserDefaults defaults(file);
        defaults.registerDefaults({{QStringLiteral("Paper"), QStringLiteral("#FFFFFFFF")},
                                   {QStringLiteral("Broken"), QStringLiteral("white")}});
        QCOMPARE(platform::colorForKey(defaults, QStringLiteral("Paper")), QColor(Qt::white));
        QVERIFY(!platform::colorForKey(defaults, QStringLiteral("Broken")).isValid());
        QVERIFY(!platform::colorForKey(defaults, QStringLiteral("Missing")).isValid());
        platform::setColor(defaults, QStringLiteral("Ink"), ink);
        platform::setColor(defaults, QStringLiteral("Gone"), Qt::red);
        platform::setColor(defaults, QStringLiteral("Gone"), QColor());
        defaults.setInteger(QStringLiteral("Number"), 5);
        QVERIFY(defaults.synchronize());
    }
    UserDefaults reader(file);
    QCOMPARE(reader.stringForKey(QStringLiteral("Ink")), QStringLiteral("#C80C2238"));
    QCOMPARE(platform::colorForKey(reader, QStringLiteral("Ink")).rgba(), ink.rgba());
    QVERIFY(!reader.hasStoredValue(QStringLiteral("Gone")));
    QVERIFY(!platform::colorForKey(reader, QStringLiteral("Number")).isValid());
}

QTEST_GUILESS_MAIN(DefaultsColorTest)
#include "tst_defaultscolor.moc"
