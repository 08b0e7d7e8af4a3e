#pragma once

#include <QPoint>
#include <QRectF>

class QPlainTextEdit;
class QTextEdit;

namespace platform {
class ScrollView;
}

namespace shell::TextViewAdditions {

// Puts the caret at the character under point (in the editor's coordinates); where no
// character can be found there, at the end of the text.
void makeSelectionWithPoint(QTextEdit *editor, const QPoint &point);
void makeSelectionWithPoint(QPlainTextEdit *editor, const QPoint &point);

// The offset that puts the caret line in the middle of the view: the caret's top less half the
// view's height. Not clamped, so near the start of a document it is negative and the first
// lines move down to the middle.
double typewriterOffsetY(const QRectF &caretRect, double viewHeight);

// Scrolls the view (without animation) so that caretRect, in content coordinates, sits in the
// middle of it.
void adjustForTypewriterScrolling(platform::ScrollView *view, const QRectF &caretRect);

} // namespace shell::TextViewAdditions
