#pragma once

#include "platform/ui/text/KeptCharacters.h"

#include <QList>
#include <QString>

class QTextDocument;

namespace platform {

class TextView;

// The undo history of a text view: the user's own edits, a step each, and nothing else.
//
// The history is kept here rather than in the view's document, which records every change of a
// format as an edit and cannot tell the user's edits from a change that came from elsewhere. It
// follows the document's content changes and sorts each by who made it:
// - the user (typing, pasting, erasing, replaceRange()): recorded, typing and erasing runs joined
//   into one step while they go on where the last key left off;
// - elsewhere (a merge of what changed on disk, another window): never recorded, so never undone.
//   The user's steps are carried across it, their positions moved past it. A step that overlaps
//   it cannot be undone or redone without taking the other side's words with it: the history
//   stops there, and that step and those before it (after it, for redo) are let go;
// - the view itself (its appearance, the undoing and redoing of steps): not recorded.
//
// Positions are the document's (one unit per line break); the history keeps the document's
// characters as they stand to know what each edit removed (KeptCharacters).
class TextHistory {
public:
    explicit TextHistory(TextView *view);
    ~TextHistory();

    TextHistory(const TextHistory &) = delete;
    TextHistory &operator=(const TextHistory &) = delete;

    // Something that may edit the text begins. continuesRun: it goes on with the typing (or the
    // erasing) just before it, which it joins in one step.
    void editBegins(bool continuesRun);

    bool canUndo() const;
    bool canRedo() const;
    // Undoes or redoes the user's last step, reported as an edit, the caret put after the text
    // it brings back.
    void undo();
    void redo();

    // While one lives, the document's changes came from elsewhere.
    class ChangeFromElsewhere {
    public:
        explicit ChangeFromElsewhere(TextHistory *history);
        ~ChangeFromElsewhere();

    private:
        TextHistory *m_history;
    };
    // While one lives, the document's changes are the view's own: undoing and redoing a step.
    class OwnChange {
    public:
        explicit OwnChange(TextHistory *history);
        ~OwnChange();

    private:
        TextHistory *m_history;
    };
    // While one lives, the document changes only its formats (the view's appearance).
    class FormatsOnly {
    public:
        explicit FormatsOnly(TextHistory *history);
        ~FormatsOnly();

    private:
        TextHistory *m_history;
    };
    // While one lives, the document is filled anew; when it ends, the history starts again,
    // empty. Its copy of the document's characters is made by catchUp(), which the view does
    // before the text next changes (a change that finds none made starts the history after it).
    class Refill {
    public:
        explicit Refill(TextHistory *history);
        ~Refill();

    private:
        TextHistory *m_history;
    };

    // Makes the copy of the document's characters a refill left to make.
    void catchUp();
    bool isBehind() const { return m_behind; }

private:
    // One step: inserted took the place of removed at position (document positions).
    struct Step {
        int position = 0;
        QString removed;
        QString inserted;
    };
    enum class Source { User, Elsewhere, Own };

    QTextDocument *document() const;
    QString documentText(int position, int length) const;
    void restart();
    void contentsChanged(int position, int removedCount, int addedCount);
    void recordUserEdit(int position, const QString &removed, const QString &added);
    // Whether an edit goes on where the step on top left off: typing at its end, erasing at its
    // start.
    bool continuesTopStep(int position, const QString &removed, const QString &added) const;
    void carryAcross(int position, int removedLength, int addedLength);
    // Replaces length characters at position with text, as the view's own change.
    void apply(int position, int length, const QString &text);

    TextView *m_view;
    // The document's characters, each block separator as U+2029, the last one included.
    KeptCharacters m_characters;
    // The document was filled anew and m_characters not yet made from it.
    bool m_behind = false;
    QList<Step> m_undo;
    QList<Step> m_redo;
    // The step on top of m_undo takes the next edit of the user's.
    bool m_stepOpen = false;
    Source m_source = Source::User;
    int m_elsewhereDepth = 0;
    int m_ownDepth = 0;
    // Changes the history does not follow: formats only, or a refill it starts again after.
    int m_ignoredDepth = 0;
};

} // namespace platform
