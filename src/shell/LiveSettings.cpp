#include "shell/LiveSettings.h"

#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "shell/ColorBlend.h"
#include "shell/SettingsDefaults.h"
#include "shell/ShellKeys.h"
#include "shell/drawing/FontNames.h"
#include "shell/views/ViewAdditions.h"

#include <QFontDatabase>
#include <QSet>
#include <QTimer>

namespace shell {

namespace {

// The colour each colour key reads as when nothing usable is stored.
const QHash<QString, QColor> &builtInColors() {
    static const QHash<QString, QColor> colors{
        {InkColorDefaultsKey, QColor(0, 0, 0)},
        {DarkInkColorDefaultsKey, QColor(0, 255, 0)},
        {PaperColorDefaultsKey, QColor(255, 255, 255)},
        {DarkPaperColorDefaultsKey, QColor(24, 25, 26)},
        {LinedPaperColorDefaultsKey, QColor(93, 108, 121)},
        {DarkLinedPaperColorDefaultsKey, QColor(1, 121, 111)},
        {CursorTintColorDefaultsKey, QColor(0, 0, 0)},
        {DarkCursorTintColorDefaultsKey, QColor(0, 255, 0)},
    };
    return colors;
}

struct BlendKeys {
    const QString &base;
    const QString &top;
};

BlendKeys blendKeys(LiveSettings::Blend blend) {
    switch (blend) {
    case LiveSettings::Blend::Ink:
        return {PaperColorDefaultsKey, InkColorDefaultsKey};
    case LiveSettings::Blend::DarkInk:
        return {DarkPaperColorDefaultsKey, DarkInkColorDefaultsKey};
    case LiveSettings::Blend::CursorTint:
        return {PaperColorDefaultsKey, CursorTintColorDefaultsKey};
    case LiveSettings::Blend::DarkCursorTint:
        return {DarkPaperColorDefaultsKey, DarkCursorTintColorDefaultsKey};
    }
    return {PaperColorDefaultsKey, InkColorDefaultsKey};
}

} // namespace

LiveSettings &LiveSettings::shared() {
    static LiveSettings settings;
    settings.follow(platform::UserDefaults::standard());
    return settings;
}

void LiveSettings::follow(platform::UserDefaults &defaults) {
    if (m_defaults == &defaults)
        return;
    if (m_defaults)
        disconnect(m_defaults, nullptr, this, nullptr);
    m_defaults = &defaults;
    clearCaches();
    connect(&defaults, &platform::UserDefaults::valueChanged, this, &LiveSettings::defaultsChanged);
}

platform::UserDefaults &LiveSettings::defaults() const {
    return m_defaults ? *m_defaults : platform::UserDefaults::standard();
}

bool LiveSettings::isAppearanceKey(const QString &key) {
    static const QSet<QString> keys{
        InkColorDefaultsKey,        DarkInkColorDefaultsKey,        PaperColorDefaultsKey,
        DarkPaperColorDefaultsKey,  CursorTintColorDefaultsKey,     DarkCursorTintColorDefaultsKey,
        LinedPaperColorDefaultsKey, DarkLinedPaperColorDefaultsKey, FontNameDefaultsKey,
        FontSizeDefaultsKey,        LineHeightMultipleDefaultsKey,  SpaceMarginMultipleDefaultsKey,
        TintCursorDefaultsKey,      SecondaryBrightnessDefaultsKey, ShowStatusBarDefaultsKey,
        AllCapsHeadingsDefaultsKey, ShowFileExtensionsDefaultsKey,  ReadingTimeEnabled,
        EnableLinedPaperKey,        EnableParagraphNumberKey,       BlockCursorEnabled,
        TextRightToLeftDefaultsKey, AutocorrectionTypeDefaultsKey,  DarkNightKeyboard};
    return keys.contains(key);
}

void LiveSettings::onChange(QObject *receiver, const QStringList &keys,
                            std::function<void()> action) {
    connect(&shared(), &LiveSettings::settingChanged, receiver,
            [keys, action = std::move(action)](const QString &key) {
                if (keys.contains(key))
                    action();
            });
}

QFont LiveSettings::font() const {
    if (!m_font) {
        const QString name = defaults().stringForKey(FontNameDefaultsKey);
        const double size = double(float(defaults().doubleForKey(FontSizeDefaultsKey)));
        QFont font = FontNames::fontWithName(name, size)
                         .value_or(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
        if (size > 0)
            font.setPointSizeF(size);
        m_font = font;
    }
    return *m_font;
}

QColor LiveSettings::color(const QString &key) const {
    const auto cached = m_colors.constFind(key);
    if (cached != m_colors.constEnd())
        return cached.value();
    const QColor stored = SettingsDefaults::decodeColor(defaults().object(key));
    const QColor color = stored.isValid() ? stored : builtInColors().value(key);
    m_colors.insert(key, color);
    return color;
}

QColor LiveSettings::blended(Blend blend, double percent) const {
    QHash<float, QColor> &cache = m_blends[std::size_t(blend)];
    const double fraction = ColorBlend::clampedFraction(secondaryBrightness(), percent);
    const float key = ColorBlend::cacheKey(fraction);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return found.value();
    const BlendKeys keys = blendKeys(blend);
    const QColor color = ColorBlend::blend(this->color(keys.base), this->color(keys.top), fraction);
    cache.insert(key, color);
    return color;
}

double LiveSettings::lineHeightMultiple() const {
    if (m_lineHeightMultiple == 0)
        m_lineHeightMultiple =
            double(float(defaults().doubleForKey(LineHeightMultipleDefaultsKey)));
    return m_lineHeightMultiple;
}

double LiveSettings::secondaryBrightness() const {
    if (!m_secondaryBrightness)
        m_secondaryBrightness =
            double(float(defaults().doubleForKey(SecondaryBrightnessDefaultsKey)));
    return *m_secondaryBrightness;
}

void LiveSettings::clearCaches() {
    m_font.reset();
    m_colors.clear();
    for (QHash<float, QColor> &blend : m_blends)
        blend.clear();
    m_lineHeightMultiple = 0;
    m_secondaryBrightness.reset();
}

void LiveSettings::defaultsChanged(const QString &key) {
    const bool appearance = isAppearanceKey(key);
    if (appearance)
        clearCaches();
    applyToApplication(key, defaults());
    Q_EMIT settingChanged(key);
    if (!appearance || m_reThemeScheduled)
        return;
    // One re-theme for every change made in this turn of the event loop (a slider sends many).
    m_reThemeScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_reThemeScheduled = false;
        reThemeEveryWindow();
    });
}

void LiveSettings::applyToApplication(const QString &key, const platform::UserDefaults &defaults) {
    platform::Application *application = platform::Application::shared();
    if (!application)
        return;
    if (key == ShowStatusBarDefaultsKey)
        application->setStatusBarHidden(!defaults.boolForKey(ShowStatusBarDefaultsKey));
    else if (key == ShowIconBadgeNumberDefaultsKey &&
             !defaults.boolForKey(ShowIconBadgeNumberDefaultsKey))
        application->setApplicationIconBadgeNumber(0);
}

void LiveSettings::reThemeEveryWindow() {
    if (platform::Application *application = platform::Application::shared()) {
        for (platform::Window *window : application->windows())
            ViewAdditions::refreshSelfAndSubviewsFromDefaults(window);
    }
    Q_EMIT appearanceRefreshed();
}

} // namespace shell
