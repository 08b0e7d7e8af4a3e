#pragma once

#include <QColor>
#include <QString>

namespace platform {

class UserDefaults;

// Colours in the user defaults are text of the form "#AARRGGBB" (alpha, red, green, blue, two
// hexadecimal digits each, written in upper case; read in either case). "#RRGGBB" is read as
// opaque, so that a hand-edited file still works.

// The text form of a colour (converted to RGB first), or a null QString for an invalid colour.
QString formatColor(const QColor &color);

// The colour of a text form, or an invalid QColor when the text is not one.
QColor parseColor(const QString &text);

// The colour stored (or registered) under key; an invalid QColor when there is none or the value
// is not a colour, so that the caller uses its own fallback.
QColor colorForKey(const UserDefaults &defaults, const QString &key);

// Stores the colour's text form; an invalid colour removes the key.
void setColor(UserDefaults &defaults, const QString &key, const QColor &color);

} // namespace platform
