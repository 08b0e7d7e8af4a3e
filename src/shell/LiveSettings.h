#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace platform {
class UserDefaults;
}

namespace shell {

// The settings every window shows, with one owner: the user defaults hold them, and this object
// is the one road by which a change reaches what shows them. Whoever writes a setting (a settings
// screen in any window, the mirror of another machine, a write straight into the defaults) only
// writes the defaults; their change signal comes here, and from here every root controller,
// folder list, title field, pane and editor that follows the key updates itself, and the views
// re-read their appearance (once per turn of the event loop) when the key is one they draw with.
//
// It also keeps the one cache of what drawing asks for many times per layout (the font, the
// colours, the blends by percent, the line-height multiple), dropped whenever one of those keys
// changes, so that no window ever draws with another window's stale copy.
class LiveSettings : public QObject {
    Q_OBJECT

public:
    // The blends of the paper towards a colour, by percent (the dark ones over the dark paper).
    enum class Blend { Ink, DarkInk, CursorTint, DarkCursorTint };

    // The object of the current defaults (it follows the defaults of a new sandbox).
    static LiveSettings &shared();

    // The keys whose change makes the views re-read their appearance: colours, the font, its
    // size, spacing, margins, the caret tint and the blend brightness, and the switches that
    // change how text and titles are drawn.
    static bool isAppearanceKey(const QString &key);

    // Runs action each time one of keys changes in the defaults, for as long as receiver lives.
    static void onChange(QObject *receiver, const QStringList &keys, std::function<void()> action);

    platform::UserDefaults &defaults() const;

    // The text font: FontNameDefaultsKey at FontSizeDefaultsKey points, else the system font.
    QFont font() const;
    // The colour stored under one of the eight colour keys, else its built-in colour.
    QColor color(const QString &key) const;
    // The paper moved towards the blend's colour by percent x the secondary brightness.
    QColor blended(Blend blend, double percent) const;
    // LineHeightMultipleDefaultsKey; a stored 0 is read again at every call.
    double lineHeightMultiple() const;
    double secondaryBrightness() const;

    // Drops what is cached: the next request reads the defaults again.
    void clearCaches();
    // Every window's views re-read their appearance now.
    void reThemeEveryWindow();

Q_SIGNALS:
    // A stored setting changed (its caches here are already dropped).
    void settingChanged(const QString &key);
    // Every window has just re-read its appearance; a root controller whose view is in no window
    // refreshes that view itself.
    void appearanceRefreshed();

private:
    LiveSettings() = default;
    void follow(platform::UserDefaults &defaults);
    void defaultsChanged(const QString &key);
    // What a change means beyond the windows: the status bar, the icon badge.
    static void applyToApplication(const QString &key, const platform::UserDefaults &defaults);

    QPointer<platform::UserDefaults> m_defaults;
    bool m_reThemeScheduled = false;
    mutable std::optional<QFont> m_font;
    mutable QHash<QString, QColor> m_colors;
    mutable std::array<QHash<float, QColor>, 4> m_blends;
    mutable double m_lineHeightMultiple = 0;
    mutable std::optional<double> m_secondaryBrightness;
};

} // namespace shell
