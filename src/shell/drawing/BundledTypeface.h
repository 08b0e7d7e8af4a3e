#pragma once

#include <QString>

// The typeface the editor is designed around ships inside the program (its faces and its SIL
// Open Font License are in resources/fonts/typeface/). Once registered it is a family like any
// installed one for the rest of the process: the default font name (SettingsDefaults) resolves
// to it and the font lists show it with its faces.
namespace BundledTypeface {

// The family its faces register as, which the default font name names.
QString familyName();

// Registers the regular, italic, bold and bold italic faces; later calls do nothing. False when
// a face could not be loaded (the editor then falls back to the system font).
bool registerFaces();

} // namespace BundledTypeface
