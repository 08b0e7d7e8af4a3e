#include "shell/SettingsDefaults.h"

#include "platform/Device.h"
#include "shell/ShellKeys.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace shell::SettingsDefaults {

namespace {

double longerSide(const QSizeF &size) {
    return std::max(size.width(), size.height());
}

} // namespace

bool isNotchedPhone(const DeviceFacts &facts) {
    if (!facts.isPhone)
        return false;
    if (longerSide(facts.screenPoints) == 812)
        return true;
    const double native = longerSide(facts.nativePixels);
    return native == 1792 || native == 2436 || native == 2688 || native == 2532 || native == 2778;
}

QString encodeColor(const QColor &color) {
    return color.name(QColor::HexArgb);
}

QColor decodeColor(const QVariant &stored) {
    const QString text = stored.toString().trimmed();
    if (!text.startsWith(QLatin1Char('#')) || (text.size() != 7 && text.size() != 9))
        return {};
    return QColor::fromString(text);
}

QVariantMap registeredDefaults(const DeviceFacts &facts) {
    const auto rgb = [](int r, int g, int b) { return encodeColor(QColor(r, g, b)); };
    QVariantMap values{
        {AllCapsHeadingsDefaultsKey, true},
        {DetectLinksDefaultsKey, false},
        {DarkNightKeyboard, false},
        {NightModeStatusBar, false},
        {BlockCursorEnabled, true},
        {ReadingTimeEnabled, false},
        {EnableLinedPaperKey, false},
        {EnableParagraphNumberKey, false},
        {EnableSynAntRhysKey, true},
        {EnableTypewriterMode, false},
        {EnableLiveWordCountMode, false},
        {DraggableScrollerDefaultsKey, true},
        {AutocorrectionTypeDefaultsKey, 0},
        {DocumentBrowserStyleDefaultsKey, 1},
        {SecondaryBrightnessDefaultsKey, 1.0},
        {InkColorDefaultsKey, rgb(0, 0, 0)},
        {DarkInkColorDefaultsKey, rgb(0, 255, 0)},
        {PaperColorDefaultsKey, rgb(255, 255, 255)},
        {DarkPaperColorDefaultsKey, rgb(24, 25, 26)},
        {DarkCursorTintColorDefaultsKey, rgb(0, 255, 0)},
        {CursorTintColorDefaultsKey, rgb(0, 0, 0)},
        {LinedPaperColorDefaultsKey, rgb(93, 108, 121)},
        {DarkLinedPaperColorDefaultsKey, rgb(1, 121, 111)},
        {ScrollsHeadingsDefaultsKey, true},
        {SystemDarkModeOption, true},
        {TintDocumentBrowserDefaultsKey, false},
        {ShowFileExtensionsDefaultsKey, false},
        {SortByDefaultsKey, 0},
        {TextRightToLeftDefaultsKey, false},
        {FontNameDefaultsKey, QStringLiteral("iAWriterQuattroS-Regular")},
        {TextFileDefaultExtensionDefaultsAKey, QStringLiteral("txt")},
        {ExtendedKeyboardDefaultsKey, false},
        {ExtendedKeyboardKeysDefaultsKey, QStringLiteral(":-@()&\"")},
        {ShowIconBadgeNumberDefaultsKey, false},
    };
    values.insert(ShowStatusBarDefaultsKey, isNotchedPhone(facts));
    values.insert(FontSizeDefaultsKey, facts.isPad ? 20 : 18);
    values.insert(LineHeightMultipleDefaultsKey, facts.isPad ? 10.3 : 5.1);
    values.insert(SpaceMarginMultipleDefaultsKey, facts.isPad ? 50.0 : 10.0);
    return values;
}

DeviceFacts currentDeviceFacts() {
    DeviceFacts facts;
    facts.isPad = platform::Device::isPad();
    facts.isPhone = !facts.isPad;
    if (facts.isPhone && platform::Device::hasNotch()) {
        facts.screenPoints = QSizeF(375, 812);
        facts.nativePixels = QSizeF(1125, 2436);
        return facts;
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        facts.screenPoints = screen->size();
        facts.nativePixels = screen->size() * screen->devicePixelRatio();
    }
    // A desktop screen never has a notch, whatever its size.
    if (facts.isPhone && isNotchedPhone(facts))
        facts.screenPoints = facts.nativePixels = QSizeF();
    return facts;
}

} // namespace shell::SettingsDefaults
