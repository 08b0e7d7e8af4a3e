#pragma once

#include <QString>

class QAbstractUndoItem;
class QTextDocument;

namespace platform {

class TextView;

// The undo history of a text view: the user's edits, a step each, and nothing else.
//
// The view's appearance (line spacing, alignment, insets) is kept in the formats of its document,
// which records every change of a format as an edit and forgets its whole history when told to
// record nothing for a while. So the appearance is applied from inside the history: a step of no
// text of its own stands before each of the user's steps, and whenever the document undoes or
// redoes it, it applies the appearance as it is now, which the document does not record there.
// Undo and redo each end on such a step, so that a paragraph they bring back takes today's
// spacing, and a change of the appearance goes through the one on top.
class TextHistory {
public:
    explicit TextHistory(TextView *view);
    ~TextHistory();

    TextHistory(const TextHistory &) = delete;
    TextHistory &operator=(const TextHistory &) = delete;

    // The document was filled anew, with no history: the appearance is applied to it.
    void restart();
    // The view's appearance changed: applied to the whole document, the history kept.
    void refreshAppearance();
    // Something that may edit the text begins. continuesRun: it goes on with the typing (or the
    // erasing) just before it, which it joins in one step.
    void editBegins(bool continuesRun);

    bool canUndo() const;
    bool canRedo() const;
    // Undoes or redoes the user's last step, reported as an edit, the caret taken to it.
    void undo();
    void redo();
    // Puts after in place of the whole text, before, as one step of the history; undone, before
    // comes back exactly, every line break as it was.
    void replaceWholeText(const QString &before, const QString &after);

private:
    class AppearanceStep;
    class WholeTextStep;

    QTextDocument *document() const;
    // What the steps do when the document runs them.
    void applyAppearance();
    void putWholeText(const QString &text);
    bool appearanceStepOnTop() const;
    void pushStep(QAbstractUndoItem *step);
    void pushAppearanceStep();
    // Undoes the step on top and redoes it, recording nothing: an appearance step there applies
    // the appearance. True when it was one.
    bool reapplyStepOnTop();
    void markAppearanceStepOnTop();

    TextView *m_view;
    // Set by an appearance step each time the document runs it.
    bool m_appearanceApplied = false;
    // The document's step counts when an appearance step was last known on top; cleared by any
    // new step.
    bool m_appearanceOnTop = false;
    int m_undoStepsAtMark = -1;
    int m_redoStepsAtMark = -1;
};

} // namespace platform
