#pragma once

#include <QString>

class QObject;

namespace ResponderAdditions {

// Inserts text into receiver as if the user pasted it: the text replaces the clipboard's, then
// receiver's paste() slot runs (text edits and line edits have one). False when receiver has no
// such slot.
bool pasteInsertText(QObject *receiver, const QString &text);

} // namespace ResponderAdditions
