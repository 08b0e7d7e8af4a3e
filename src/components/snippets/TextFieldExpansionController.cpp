#include "components/snippets/TextFieldExpansionController.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

namespace snippets {

namespace {

QString onOneLine(const QString &text) {
    static const QRegularExpression lineBreaks(QStringLiteral("\\r\\n|[\\r\\n\\x{2028}\\x{2029}]"));
    QString line = text;
    return line.replace(lineBreaks, QStringLiteral(" "));
}

} // namespace

TextFieldExpansionController::TextFieldExpansionController(QLineEdit *field)
    : SnippetExpansionController(field)
    , m_field(field) {}

bool TextFieldExpansionController::hasSelection() const {
    return m_field && m_field->hasSelectedText();
}

qsizetype TextFieldExpansionController::caretPosition() const {
    return m_field ? m_field->cursorPosition() : 0;
}

QString TextFieldExpansionController::textBefore(qsizetype position, qsizetype length) const {
    if (!m_field)
        return {};
    const qsizetype start = qMax<qsizetype>(0, position - length);
    return m_field->text().mid(start, position - start);
}

void TextFieldExpansionController::replace(qsizetype start, qsizetype end,
                                           const QString &expansion) {
    if (!m_field)
        return;
    const QString line = onOneLine(expansion);
    const qsizetype caret = m_field->cursorPosition();
    // Replacing a selection keeps the replacement one step of the field's undo.
    m_field->setSelection(int(start), int(end - start));
    m_field->insert(line);
    m_field->setCursorPosition(int(caret + line.size() - (end - start)));
    m_expandedText = m_field->text();
}

bool TextFieldExpansionController::eventFilter(QObject *watched, QEvent *event) {
    if (!undoesExpansion(watched, event))
        return SnippetExpansionController::eventFilter(watched, event);
    m_expandedText.clear();
    m_field->undo();
    if (m_field->hasSelectedText())
        m_field->setCursorPosition(m_field->selectionEnd());
    return true;
}

bool TextFieldExpansionController::undoesExpansion(QObject *watched, QEvent *event) const {
    if (!m_field || watched != m_field || event->type() != QEvent::KeyPress)
        return false;
    return static_cast<QKeyEvent *>(event)->matches(QKeySequence::Undo) &&
           m_field->isUndoAvailable() && !m_expandedText.isNull() &&
           m_field->text() == m_expandedText;
}

} // namespace snippets
