#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace platform {
class UserDefaults;
}

namespace shell {

// The settings every window shows, as one object. The user defaults are their only store; this
// object tells every root controller when one of them changes, whoever changed it (a setter of any
// window's root controller, a settings screen, the mirror of another machine), so that each window
// refreshes its own caches from the defaults, and then re-themes every window once when the change
// touches what views draw with.
class LiveSettings : public QObject {
    Q_OBJECT

public:
    // The object of the current defaults (it follows the defaults of a new sandbox).
    static LiveSettings &shared();

    // The keys whose change makes the views re-read their appearance: colours, the font, its
    // size, spacing, margins, the caret tint and the blend brightness.
    static bool isAppearanceKey(const QString &key);

Q_SIGNALS:
    // A stored setting changed; every root controller re-reads what it caches of it.
    void settingChanged(const QString &key);
    // Every window has just re-read its appearance; a root controller whose view is in no window
    // refreshes that view itself.
    void appearanceRefreshed();

private:
    LiveSettings() = default;
    void follow(platform::UserDefaults &defaults);
    void defaultsChanged(const QString &key);
    void reThemeEveryWindow();

    QPointer<platform::UserDefaults> m_defaults;
    bool m_reThemeScheduled = false;
};

} // namespace shell
