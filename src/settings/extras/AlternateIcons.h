#pragma once

#include <QIcon>
#include <QString>

// The application's three icons: the primary one (no name), "Icon1" and "Icon2". The icon in use
// is the windows' icon, which the desktop shows in its task switcher; the choice is kept in the
// user defaults and applied again at the next start.
namespace AlternateIcons {

inline const QString AlternateIconNameKey = QStringLiteral("AlternateIconNameKey");

// The icon of that name (a null name: the primary icon); a null icon for an unknown name.
QIcon icon(const QString &name);

// Whether name is one of the icons.
bool isKnown(const QString &name);

// Makes name the application's icon and remembers it; false (changing nothing) for an unknown
// name or when there is no running application.
bool setAlternateIconName(const QString &name);

// The remembered icon's name (null for the primary icon).
QString alternateIconName();

// Applies the remembered icon (at start).
void applyStored();

} // namespace AlternateIcons
