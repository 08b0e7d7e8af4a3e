#include "JourneySteps.h"
#include "RunningKelvora.h"

#include "platform/ui/Window.h"

#include <QTest>

using namespace JourneySteps;

// The settings as a user reaches them: from the document browser the window starts on, and from
// the folder list's toolbar; what changes there shows at once where it should.
class SettingsJourney : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void fromTheDocumentBrowserTheTintShowsAtOnce();

private:
    std::unique_ptr<RunningKelvora> m_kelvora;
};

void SettingsJourney::initTestCase() {
    m_kelvora = std::make_unique<RunningKelvora>();
    QVERIFY(m_kelvora->launch());
}

void SettingsJourney::cleanupTestCase() {
    m_kelvora.reset();
}

void SettingsJourney::fromTheDocumentBrowserTheTintShowsAtOnce() {
    RunningKelvora &kelvora = *m_kelvora;
    QAccessibleInterface *place =
        kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Kelvora"));
    QVERIFY2(place, qPrintable(kelvora.describe()));
    QAccessibleInterface *create =
        kelvora.find(QAccessible::Button, QStringLiteral("Create Document"));
    QVERIFY2(create, qPrintable(kelvora.describe()));
    QWidget *createButton = RunningKelvora::widgetOf(create);
    const auto tint = [createButton]() {
        return createButton->palette().color(QPalette::ButtonText).rgb();
    };
    // Untinted, the browser wears its own green.
    QCOMPARE(tint(), qRgb(8, 142, 58));

    QVERIFY2(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Settings"))),
             qPrintable(kelvora.describe()));
    QAccessibleInterface *fonts =
        kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Fonts & Colors"));
    QVERIFY2(fonts, qPrintable(kelvora.describe()));
    QVERIFY(kelvora.click(fonts));
    QAccessibleInterface *tintSwitch =
        kelvora.waitForControl(QAccessible::CheckBox, QStringLiteral("Tint Document Browser"));
    QVERIFY2(tintSwitch, qPrintable(kelvora.describe()));
    // The browser below the settings follows at once: the ink colour (black on light paper),
    // then its green again.
    QVERIFY(kelvora.click(tintSwitch));
    QTRY_COMPARE(tint(), qRgb(0, 0, 0));
    QVERIFY(kelvora.click(tintSwitch));
    QTRY_COMPARE(tint(), qRgb(8, 142, 58));
    QVERIFY(kelvora.click(tintSwitch));
    QTRY_COMPARE(tint(), qRgb(0, 0, 0));
    kelvora.screenshot(QStringLiteral("journey5-fonts-and-colors"));
}

QTEST_MAIN(SettingsJourney)
#include "tst_settings.moc"
