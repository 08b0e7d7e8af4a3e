#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace snippets {

// Expands snippet abbreviations as they are typed into one text field or text view. When a
// delimiter (white space, Return or punctuation) is typed right after an abbreviation, the
// delimiter goes in as typed and the abbreviation is then replaced by its snippet's text, as one
// undoable edit of its own: an undo gives back exactly what was typed. The caret stays after the
// delimiter. A single-line field acts on Return with what it holds (a search, a rename), so there
// the abbreviation is replaced before the Return reaches the field.
//
// The controller sits in front of the field's own handling of typed text (an event filter on
// it) for as long as it lives. Typing anything but a delimiter costs a character test; a
// delimiter one lookup of the last word (SnippetIndex). Nothing expands while the process-wide
// expansion switch is off or no snippets are loaded.
class SnippetExpansionController : public QObject {
    Q_OBJECT

public:
    ~SnippetExpansionController() override;

    // While observing, the return of the application to the foreground reloads the snippets.
    void observeWillEnterForeground();
    void stopObservingWillEnterForeground();
    bool isObservingWillEnterForeground() const { return bool(m_foregroundObservation); }

protected:
    // keyboardTarget is the widget that receives the typed text.
    explicit SnippetExpansionController(QWidget *keyboardTarget);

    // Offsets in the target's own text.
    virtual bool hasSelection() const = 0;
    virtual qsizetype caretPosition() const = 0;
    // At most length characters of the text, ending at position.
    virtual QString textBefore(qsizetype position, qsizetype length) const = 0;
    // Replaces [start, end) by the expansion as one undoable edit of the user's, the caret
    // keeping its place in the text after the range.
    virtual void replace(qsizetype start, qsizetype end, const QString &expansion) = 0;
    // False for a single-line field.
    virtual bool takesLineBreaks() const = 0;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Pending {
        qsizetype caret = 0;
        qsizetype abbreviationLength = 0;
        QString abbreviation;
        QString expansion;
    };

    bool pendingExpansion(const QString &typed, Pending *pending) const;
    void deliverThenExpand(QObject *watched, QEvent *event, const Pending &pending);

    QPointer<QWidget> m_keyboardTarget;
    QMetaObject::Connection m_foregroundObservation;
    bool m_delivering = false;
};

} // namespace snippets
