#include "shell/views/TextViewAdditions.h"

#include "platform/ui/scroll/ScrollView.h"

#include <QPlainTextEdit>
#include <QTextEdit>

namespace shell::TextViewAdditions {

namespace {

template <typename Editor>
void placeCaret(Editor *editor, const QPoint &point) {
    QTextCursor cursor = editor->cursorForPosition(editor->viewport()->mapFrom(editor, point));
    if (cursor.isNull()) {
        cursor = editor->textCursor();
        cursor.movePosition(QTextCursor::End);
    }
    cursor.clearSelection();
    editor->setTextCursor(cursor);
}

} // namespace

void makeSelectionWithPoint(QTextEdit *editor, const QPoint &point) {
    placeCaret(editor, point);
}

void makeSelectionWithPoint(QPlainTextEdit *editor, const QPoint &point) {
    placeCaret(editor, point);
}

double typewriterOffsetY(const QRectF &caretRect, double viewHeight) {
    return caretRect.top() - viewHeight / 2;
}

void adjustForTypewriterScrolling(platform::ScrollView *view, const QRectF &caretRect) {
    view->model()->setContentOffset(QPointF(0, typewriterOffsetY(caretRect, view->height())),
                                    false);
}

} // namespace shell::TextViewAdditions
