#include "platform/ui/text/TextHistory.h"

#include "platform/ui/text/TextEditSurface.h"
#include "platform/ui/text/TextView.h"

#include <QAbstractUndoItem>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

namespace platform {

namespace {

// What the document does meanwhile is the view's own doing, not the user's.
class QuietChange {
public:
    explicit QuietChange(int &depth)
        : m_depth(depth) {
        ++m_depth;
    }
    ~QuietChange() { --m_depth; }

private:
    int &m_depth;
};

} // namespace

class TextHistory::AppearanceStep : public QAbstractUndoItem {
public:
    explicit AppearanceStep(TextHistory *history)
        : m_history(history) {}
    void undo() override { apply(); }
    void redo() override { apply(); }

private:
    void apply() { m_history->applyAppearance(); }

    TextHistory *m_history;
};

class TextHistory::WholeTextStep : public QAbstractUndoItem {
public:
    WholeTextStep(TextHistory *history, QString before, QString after)
        : m_history(history)
        , m_before(std::move(before))
        , m_after(std::move(after)) {}
    void undo() override { m_history->putWholeText(m_before); }
    void redo() override { m_history->putWholeText(m_after); }

private:
    TextHistory *m_history;
    QString m_before;
    QString m_after;
};

TextHistory::TextHistory(TextView *view)
    : m_view(view) {
    QObject::connect(document(), &QTextDocument::undoCommandAdded, m_view,
                     [this] { m_appearanceOnTop = false; });
}

TextHistory::~TextHistory() = default;

QTextDocument *TextHistory::document() const {
    return m_view->document();
}

void TextHistory::applyAppearance() {
    m_view->applyAppearanceToDocument();
    m_appearanceApplied = true;
}

void TextHistory::putWholeText(const QString &text) {
    if (!m_view->textEquals(text))
        m_view->putWholeText(text);
}

bool TextHistory::appearanceStepOnTop() const {
    return m_appearanceOnTop && document()->availableUndoSteps() == m_undoStepsAtMark &&
           document()->availableRedoSteps() == m_redoStepsAtMark;
}

void TextHistory::markAppearanceStepOnTop() {
    m_appearanceOnTop = true;
    m_undoStepsAtMark = document()->availableUndoSteps();
    m_redoStepsAtMark = document()->availableRedoSteps();
}

void TextHistory::pushStep(QAbstractUndoItem *step) {
    // A step of its own, which the document keeps and deletes.
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    document()->appendUndoItem(step);
    cursor.endEditBlock();
}

void TextHistory::pushAppearanceStep() {
    pushStep(new AppearanceStep(this));
    markAppearanceStepOnTop();
}

bool TextHistory::reapplyStepOnTop() {
    if (!document()->isUndoAvailable())
        return false;
    QuietChange quiet(m_view->m_codeChange);
    m_appearanceApplied = false;
    document()->undo();
    document()->redo();
    return m_appearanceApplied;
}

void TextHistory::restart() {
    pushAppearanceStep();
    reapplyStepOnTop();
    markAppearanceStepOnTop();
}

void TextHistory::refreshAppearance() {
    // Outside a step of the user's the one on top takes it; after one, a new one is put there.
    if (!appearanceStepOnTop())
        pushAppearanceStep();
    reapplyStepOnTop();
    markAppearanceStepOnTop();
}

void TextHistory::editBegins(bool continuesRun) {
    // A new step of the user's begins: an appearance step goes before it. With steps to redo
    // the top is one already, unless the document was undone behind the view's back; then
    // nothing is dropped for a key that may edit nothing.
    if (!continuesRun && !appearanceStepOnTop() && !document()->isRedoAvailable())
        pushAppearanceStep();
}

bool TextHistory::canUndo() const {
    // Below the step on top lies the first appearance step at least.
    return document()->availableUndoSteps() > 1;
}

bool TextHistory::canRedo() const {
    return document()->isRedoAvailable();
}

void TextHistory::undo() {
    if (!canUndo())
        return;
    if (!appearanceStepOnTop() && !document()->isRedoAvailable())
        pushAppearanceStep();
    if (appearanceStepOnTop()) {
        QuietChange quiet(m_view->m_codeChange);
        document()->undo();
    }
    m_view->m_surface->undo();
    // The appearance step before the user's step applies today's appearance to what came back.
    if (reapplyStepOnTop())
        markAppearanceStepOnTop();
}

void TextHistory::redo() {
    if (!canRedo())
        return;
    m_view->m_surface->redo();
    // The appearance step after it applies today's appearance to what came back.
    if (!document()->isRedoAvailable())
        return;
    QuietChange quiet(m_view->m_codeChange);
    m_appearanceApplied = false;
    document()->redo();
    if (m_appearanceApplied)
        markAppearanceStepOnTop();
    else
        document()->undo();
}

void TextHistory::replaceWholeText(const QString &before, const QString &after) {
    QuietChange quiet(m_view->m_codeChange);
    pushStep(new WholeTextStep(this, before, after));
    // Carried out through the history, which records nothing while it runs a step.
    document()->undo();
    document()->redo();
}

} // namespace platform
