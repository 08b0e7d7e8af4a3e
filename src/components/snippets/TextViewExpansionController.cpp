#include "components/snippets/TextViewExpansionController.h"

#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace snippets {

namespace {

// New lines of the view take its common line break; a CR LF must not make two of them.
QString withLineFeeds(const QString &text) {
    static const QRegularExpression breaks(QStringLiteral("\\r\\n?"));
    QString result = text;
    return result.replace(breaks, QStringLiteral("\n"));
}

} // namespace

TextViewExpansionController::TextViewExpansionController(platform::TextView *view)
    : SnippetExpansionController(view ? view->textEdit() : nullptr)
    , m_view(view) {}

void TextViewExpansionController::textViewDidBeginEditing(platform::TextView *view) {
    if (m_nextDelegate)
        m_nextDelegate->textViewDidBeginEditing(view);
}

void TextViewExpansionController::textViewDidChange(platform::TextView *view) {
    if (m_nextDelegate)
        m_nextDelegate->textViewDidChange(view);
}

void TextViewExpansionController::textViewDidChangeSelection(platform::TextView *view) {
    if (m_nextDelegate)
        m_nextDelegate->textViewDidChangeSelection(view);
}

void TextViewExpansionController::textViewDidEndEditing(platform::TextView *view) {
    if (m_nextDelegate)
        m_nextDelegate->textViewDidEndEditing(view);
}

bool TextViewExpansionController::textViewCanHandleDrop(platform::TextView *view,
                                                        const QMimeData *data) {
    return m_nextDelegate && m_nextDelegate->textViewCanHandleDrop(view, data);
}

void TextViewExpansionController::textViewPerformDrop(platform::TextView *view,
                                                      const QMimeData *data) {
    if (m_nextDelegate)
        m_nextDelegate->textViewPerformDrop(view, data);
}

bool TextViewExpansionController::hasSelection() const {
    return m_view && m_view->textEdit()->textCursor().hasSelection();
}

qsizetype TextViewExpansionController::caretPosition() const {
    return m_view ? m_view->textEdit()->textCursor().position() : 0;
}

QString TextViewExpansionController::textBefore(qsizetype position, qsizetype length) const {
    if (!m_view)
        return {};
    QTextCursor cursor(m_view->document());
    cursor.setPosition(int(qMax<qsizetype>(0, position - length)));
    cursor.setPosition(int(position), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

void TextViewExpansionController::replace(qsizetype start, qsizetype end,
                                          const QString &expansion) {
    if (!m_view)
        return;
    // An edit of its own beside the view's caret, which the document moves along with the text.
    QTextCursor cursor(m_view->document());
    cursor.setPosition(int(start));
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    cursor.insertText(withLineFeeds(expansion));
    m_view->textEdit()->ensureCursorVisible();
}

} // namespace snippets
