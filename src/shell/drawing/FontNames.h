#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

// The names under which fonts are stored in the settings: a family's name stands for its regular
// face, and "Family-Style" for one face of the family (as a PostScript name does).
namespace FontNames {

// The stored name of font: "Family-Style" when it names a style, else its family.
QString fontName(const QFont &font);

// The installed font of that name at pointSize, or none when no installed font has the name. A
// name is a family, "Family-Style", or a PostScript name ("DejaVuSans-Bold").
std::optional<QFont> fontWithName(const QString &name, double pointSize);

// How the font stored under name reads to the user: its family, followed by its style unless that
// is the family's plain face ("iA Writer Quattro S", "DejaVu Sans Bold"); name as it is when no
// installed font has it.
QString displayName(const QString &name);

// The face names of an installed family ("Family-Style" for each of its styles).
QStringList fontNamesForFamilyName(const QString &family);

} // namespace FontNames
