#include "platform/ui/text/TextHistory.h"

#include "platform/ui/text/TextEditSurface.h"
#include "platform/ui/text/TextView.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// The shortest edit that turns removed into added at position: what both keep at its start (and,
// with ends, at its end) is no part of it. The document reports whole blocks at times, and a
// format change as an edit.
void trimCommon(int &position, QString &removed, QString &added, bool ends) {
    const qsizetype shorter = std::min(removed.size(), added.size());
    qsizetype prefix = 0;
    while (prefix < shorter && removed.at(prefix) == added.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (ends && suffix < shorter - prefix &&
           removed.at(removed.size() - 1 - suffix) == added.at(added.size() - 1 - suffix))
        ++suffix;
    position += int(prefix);
    removed = removed.mid(prefix, removed.size() - prefix - suffix);
    added = added.mid(prefix, added.size() - prefix - suffix);
}

} // namespace

TextHistory::TextHistory(TextView *view)
    : m_view(view) {
    // The document keeps no history of its own: it would record the appearance too.
    document()->setUndoRedoEnabled(false);
    restart();
    QObject::connect(document(), &QTextDocument::contentsChange, m_view,
                     [this](int position, int removed, int added) {
                         contentsChanged(position, removed, added);
                     });
}

TextHistory::~TextHistory() = default;

QTextDocument *TextHistory::document() const {
    return m_view->document();
}

QString TextHistory::documentText(int position, int length) const {
    // The last block separator cannot be selected; it is always there.
    const int last = document()->characterCount() - 1;
    const int end = std::min(position + length, last);
    QString text;
    if (end > position) {
        QTextCursor cursor(document());
        cursor.setPosition(position);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        text = cursor.selectedText();
    }
    if (position + length > last)
        text += QChar(QChar::ParagraphSeparator);
    return text;
}

void TextHistory::restart() {
    m_characters.fill(document());
    m_behind = false;
    m_undo.clear();
    m_redo.clear();
    m_stepOpen = false;
}

void TextHistory::catchUp() {
    if (m_behind)
        restart();
}

void TextHistory::contentsChanged(int position, int removedCount, int addedCount) {
    if (m_ignoredDepth > 0)
        return;
    if (m_behind) {
        // What this change removed is not known: the history starts after it.
        restart();
        return;
    }
    position = std::clamp(position, 0, int(m_characters.size()));
    removedCount = std::clamp(removedCount, 0, int(m_characters.size()) - position);
    const std::optional<QString> kept = m_characters.mid(position, removedCount);
    if (!kept) {
        // What this change removed cannot be read back: the history starts after it.
        restart();
        return;
    }
    QString removed = *kept;
    QString added = documentText(position, addedCount);
    m_characters.replace(position, removedCount, added);
    if (m_characters.wantsFill())
        m_characters.fill(document());
    if (m_ownDepth > 0 || removed == added)
        return;
    // The user's edit keeps the end the user's caret stands at; a change from elsewhere is
    // narrowed to what it changed, which is all it may overlap.
    trimCommon(position, removed, added, m_elsewhereDepth > 0);
    if (removed.isEmpty() && added.isEmpty())
        return;
    if (m_elsewhereDepth > 0)
        carryAcross(position, int(removed.size()), int(added.size()));
    else
        recordUserEdit(position, removed, added);
}

void TextHistory::recordUserEdit(int position, const QString &removed, const QString &added) {
    m_redo.clear();
    if (!m_stepOpen || m_undo.isEmpty() || !continuesTopStep(position, removed, added)) {
        m_undo.append({position, removed, added});
        m_stepOpen = true;
        return;
    }
    // The step on top grows to cover this edit too: what stood over the stretch of both before
    // the step, and what stands there now.
    Step &top = m_undo.last();
    const int topEnd = top.position + int(top.inserted.size());
    const int start = std::min(top.position, position);
    const int end = std::max(topEnd, position + int(removed.size()));
    const std::optional<QString> kept =
        m_characters.mid(start, end - start + added.size() - removed.size());
    if (!kept) {
        // The step cannot be grown: the edit is a step of its own.
        m_undo.append({position, removed, added});
        return;
    }
    const QString now = *kept;
    QString beforeEdit = now;
    beforeEdit.replace(position - start, added.size(), removed);
    QString beforeStep = beforeEdit;
    beforeStep.replace(top.position - start, top.inserted.size(), top.removed);
    top.position = start;
    top.removed = beforeStep;
    top.inserted = now;
}

bool TextHistory::continuesTopStep(int position, const QString &removed,
                                   const QString &added) const {
    const Step &top = m_undo.constLast();
    if (removed.isEmpty())
        return position == top.position + top.inserted.size();
    if (added.isEmpty() && top.inserted.isEmpty())
        return position + removed.size() == top.position || position == top.position;
    return false;
}

void TextHistory::carryAcross(int position, int removedLength, int addedLength) {
    m_stepOpen = false;
    // Undo steps, newest first: each is carried across the change as the change stood after it,
    // and the change is then taken back to where it stood before the step.
    int at = position;
    for (qsizetype i = m_undo.size() - 1; i >= 0; --i) {
        Step &step = m_undo[i];
        const int stepLength = int(step.inserted.size());
        if (at + removedLength <= step.position) {
            step.position += addedLength - removedLength;
        } else if (at >= step.position + stepLength) {
            at += int(step.removed.size()) - stepLength;
        } else {
            m_undo.remove(0, i + 1);
            break;
        }
    }
    // Redo steps, next first, each applying to the text the one before it leaves.
    at = position;
    for (qsizetype i = m_redo.size() - 1; i >= 0; --i) {
        Step &step = m_redo[i];
        const int stepLength = int(step.removed.size());
        if (at + removedLength <= step.position) {
            step.position += addedLength - removedLength;
        } else if (at >= step.position + stepLength) {
            at += int(step.inserted.size()) - stepLength;
        } else {
            m_redo.remove(0, i + 1);
            break;
        }
    }
}

void TextHistory::editBegins(bool continuesRun) {
    if (!continuesRun)
        m_stepOpen = false;
}

bool TextHistory::canUndo() const {
    return !m_undo.isEmpty();
}

bool TextHistory::canRedo() const {
    return !m_redo.isEmpty();
}

void TextHistory::apply(int position, int length, const QString &text) {
    const OwnChange own(this);
    QTextCursor cursor(document());
    cursor.setPosition(position);
    cursor.setPosition(position + length, QTextCursor::KeepAnchor);
    if (text.isEmpty())
        cursor.removeSelectedText();
    else
        cursor.insertText(text);
}

void TextHistory::undo() {
    if (m_undo.isEmpty())
        return;
    m_stepOpen = false;
    const Step step = m_undo.takeLast();
    apply(step.position, int(step.inserted.size()), step.removed);
    m_redo.append(step);
    QTextCursor cursor(document());
    cursor.setPosition(step.position + int(step.removed.size()));
    m_view->m_surface->setTextCursor(cursor);
}

void TextHistory::redo() {
    if (m_redo.isEmpty())
        return;
    m_stepOpen = false;
    const Step step = m_redo.takeLast();
    apply(step.position, int(step.removed.size()), step.inserted);
    m_undo.append(step);
    QTextCursor cursor(document());
    cursor.setPosition(step.position + int(step.inserted.size()));
    m_view->m_surface->setTextCursor(cursor);
}

TextHistory::ChangeFromElsewhere::ChangeFromElsewhere(TextHistory *history)
    : m_history(history) {
    ++m_history->m_elsewhereDepth;
}

TextHistory::ChangeFromElsewhere::~ChangeFromElsewhere() {
    --m_history->m_elsewhereDepth;
}

TextHistory::OwnChange::OwnChange(TextHistory *history)
    : m_history(history) {
    ++m_history->m_ownDepth;
}

TextHistory::OwnChange::~OwnChange() {
    --m_history->m_ownDepth;
}

TextHistory::FormatsOnly::FormatsOnly(TextHistory *history)
    : m_history(history) {
    ++m_history->m_ignoredDepth;
}

TextHistory::FormatsOnly::~FormatsOnly() {
    --m_history->m_ignoredDepth;
}

TextHistory::Refill::Refill(TextHistory *history)
    : m_history(history) {
    ++m_history->m_ignoredDepth;
}

TextHistory::Refill::~Refill() {
    --m_history->m_ignoredDepth;
    m_history->m_characters.clear();
    m_history->m_undo.clear();
    m_history->m_redo.clear();
    m_history->m_stepOpen = false;
    m_history->m_behind = true;
}

} // namespace platform
