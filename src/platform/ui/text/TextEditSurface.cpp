#include "platform/ui/text/TextEditSurface.h"

#include "platform/ui/text/TextHistory.h"
#include "platform/ui/text/TextView.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>

namespace platform {

TextEditSurface::TextEditSurface(TextView *owner)
    : QTextEdit(owner)
    , m_owner(owner) {
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The view draws the caret itself, in the shape it chooses.
    setCursorWidth(0);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

void TextEditSurface::paintEvent(QPaintEvent *event) {
    {
        QPainter painter(viewport());
        m_owner->paintLayer(painter, event->rect(), false);
    }
    QTextEdit::paintEvent(event);
    QPainter painter(viewport());
    m_owner->paintLayer(painter, event->rect(), true);
}

void TextEditSurface::resizeEvent(QResizeEvent *event) {
    QTextEdit::resizeEvent(event);
    keepTextOnOnePage();
}

// A new width leaves the document's page without a height, which Qt's layout takes as a page
// 8,388,607 pixels tall that it cannot turn: laying out a text taller than that (10 MB of text is
// about 13 million pixels in the editor's face and spacing), it moves the line that crosses the
// page's end to a next page that never comes, for ever. A single page as tall as the layout can
// measure (it counts in 64ths of a pixel in an int) holds every text it can lay out, placed as
// before.
void TextEditSurface::keepTextOnOnePage() {
    QTextDocument *doc = document();
    const QSizeF page = doc->pageSize();
    if (page.height() != TextView::TallestMeasurableText)
        doc->setPageSize(QSizeF(page.width(), TextView::TallestMeasurableText));
}

void TextEditSurface::wheelEvent(QWheelEvent *event) {
    event->ignore();
}

void TextEditSurface::focusInEvent(QFocusEvent *event) {
    QTextEdit::focusInEvent(event);
    m_owner->surfaceFocusChanged(true);
}

void TextEditSurface::focusOutEvent(QFocusEvent *event) {
    QTextEdit::focusOutEvent(event);
    // A menu or another window taking the keyboard for a moment does not end editing.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        m_owner->surfaceFocusChanged(false);
}

void TextEditSurface::dragEnterEvent(QDragEnterEvent *event) {
    if (isReadOnly() || !m_owner->canHandleDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TextEditSurface::dragMoveEvent(QDragMoveEvent *event) {
    if (isReadOnly() || !m_owner->canHandleDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TextEditSurface::dropEvent(QDropEvent *event) {
    m_owner->userEditMayBegin();
    if (isReadOnly() || !m_owner->canHandleDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    m_owner->performDrop(event->mimeData());
}

bool TextEditSurface::event(QEvent *event) {
    // A key with Control or Meta is a command, whether the text edit or a shortcut takes it: the
    // typing run before it ends there.
    if (event->type() == QEvent::ShortcutOverride &&
        (static_cast<QKeyEvent *>(event)->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        m_owner->editRunEnds();
    return QTextEdit::event(event);
}

void TextEditSurface::keyPressEvent(QKeyEvent *event) {
    m_owner->userEditMayBegin();
    m_owner->userInputBegins();
    // The view's history, which keeps appearance changes out of the way of the user's steps.
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        if (event->matches(QKeySequence::Undo))
            m_owner->undo();
        else
            m_owner->redo();
        event->accept();
        return;
    }
    if (opensEditMenu(event)) {
        const QPoint caret = cursorRect().center();
        showEditMenu(caret, viewport()->mapToGlobal(caret));
        event->accept();
        return;
    }
    // A modifier pressed on its own (Shift before a capital, Caps Lock, AltGr) edits nothing
    // and leaves the typing run going.
    if (isModifierAlone(event)) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    m_owner->keyEditBegins(event);
    if (!insertsParagraphIntoEmptyLine(event))
        QTextEdit::keyPressEvent(event);
    m_owner->keyEditEnded(event);
}

bool TextEditSurface::isModifierAlone(const QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

// The desktop's keys for the menu of what has the keyboard.
bool TextEditSurface::opensEditMenu(const QKeyEvent *event) {
    return event->key() == Qt::Key_Menu ||
           (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
}

void TextEditSurface::contextMenuEvent(QContextMenuEvent *event) {
    // A click reaches the menu through the viewport, a key through the text edit itself.
    const QPoint at = event->reason() == QContextMenuEvent::Mouse
                          ? event->pos()
                          : viewport()->mapFrom(this, event->pos());
    showEditMenu(at, event->globalPos());
}

void TextEditSurface::showEditMenu(const QPoint &viewportPosition, const QPoint &globalPosition) {
    m_owner->userEditMayBegin();
    QMenu *menu = m_owner->createEditMenu(viewportPosition);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}

// On an empty line whose paragraph carries a format (every line here has the view's line
// spacing), QTextEdit takes Return as "leave the list or heading" and only clears that format:
// the key would be lost and the line would lose its spacing. Here Return always starts a new line.
bool TextEditSurface::insertsParagraphIntoEmptyLine(QKeyEvent *event) {
    QTextCursor cursor = textCursor();
    if (isReadOnly() || !event->matches(QKeySequence::InsertParagraphSeparator) ||
        cursor.hasSelection() || cursor.block().length() != 1)
        return false;
    cursor.insertBlock(cursor.blockFormat(), cursor.charFormat());
    setTextCursor(cursor);
    ensureCursorVisible();
    event->accept();
    return true;
}

void TextEditSurface::inputMethodEvent(QInputMethodEvent *event) {
    m_owner->userEditMayBegin();
    m_owner->userInputBegins();
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        m_owner->m_history->editBegins(false);
        m_owner->editRunEnds();
    }
    QTextEdit::inputMethodEvent(event);
}

void TextEditSurface::mousePressEvent(QMouseEvent *event) {
    m_owner->userEditMayBegin();
    m_owner->userInputBegins();
    m_owner->editRunEnds();
    QTextEdit::mousePressEvent(event);
}

} // namespace platform
