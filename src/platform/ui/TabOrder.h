#pragma once

#include <QList>

class QWidget;

namespace platform {

// The order in which Tab and Shift+Tab move the keyboard focus over a window's controls.
namespace TabOrder {

// Whether widget takes the focus by Tab now: shown, enabled, with a Tab focus policy of its own
// (a widget that hands its focus to another is not a stop).
bool takesTabFocus(const QWidget *widget);

// The controls below container that take the focus by Tab, in the order of the window's focus
// chain.
QList<QWidget *> inFocusChain(QWidget *container);

// The controls below container that take the focus by Tab, left to right (then top to bottom):
// the order of a bar's buttons.
QList<QWidget *> leftToRight(QWidget *container);

// Moves the focus to the control after (or before) the one holding it in order, round from the
// last to the first; from a control not in order, to the first (or the last). False when order
// is empty.
bool moveFocus(const QList<QWidget *> &order, bool next);

} // namespace TabOrder

} // namespace platform
