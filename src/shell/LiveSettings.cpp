#include "shell/LiveSettings.h"

#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "shell/ShellKeys.h"
#include "shell/views/ViewAdditions.h"

#include <QSet>
#include <QTimer>

namespace shell {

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
    connect(&defaults, &platform::UserDefaults::valueChanged, this, &LiveSettings::defaultsChanged);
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

void LiveSettings::defaultsChanged(const QString &key) {
    Q_EMIT settingChanged(key);
    if (!isAppearanceKey(key) || m_reThemeScheduled)
        return;
    // One re-theme for every change made in this turn of the event loop (a slider sends many).
    m_reThemeScheduled = true;
    QTimer::singleShot(0, this, &LiveSettings::reThemeEveryWindow);
}

void LiveSettings::reThemeEveryWindow() {
    m_reThemeScheduled = false;
    if (platform::Application *application = platform::Application::shared()) {
        for (platform::Window *window : application->windows())
            ViewAdditions::refreshSelfAndSubviewsFromDefaults(window);
    }
    Q_EMIT appearanceRefreshed();
}

} // namespace shell
