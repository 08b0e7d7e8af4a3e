#pragma once

#include <QString>

// The typeface the editor is designed around, iA Writer Quattro S, ships inside the program (its
// faces and its SIL Open Font License are in resources/fonts/). Once registered it is a family
// like any installed one for the rest of the process: the default font name
// ("iAWriterQuattroS-Regular") resolves to it and the font lists show it with its faces.
namespace BundledTypeface {

// "iA Writer Quattro S".
QString familyName();

// Registers the regular, italic, bold and bold italic faces; later calls do nothing. False when
// a face could not be loaded (the editor then falls back to the system font).
bool registerFaces();

} // namespace BundledTypeface
