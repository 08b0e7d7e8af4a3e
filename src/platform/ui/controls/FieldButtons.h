#pragma once

class QLineEdit;

namespace platform {

// The buttons a text field shows inside it, as a screen reader reads them.
namespace FieldButtons {

// Turns on field's clear button, named "Clear" (the toolkit leaves it unnamed) with a tool tip
// that says what it does, which a screen reader reads as its description. A field out of sight
// gets it as it first shows.
void enableClearButton(QLineEdit *field);

} // namespace FieldButtons

} // namespace platform
