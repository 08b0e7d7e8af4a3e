#include "components/snippets/SnippetExpansionController.h"

#include "components/snippets/SnippetIndex.h"
#include "components/snippets/SnippetLibrary.h"
#include "components/snippets/SnippetStore.h"
#include "platform/ui/Application.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>

namespace snippets {

namespace {

// What an event types into the field: the text of a plain key press, or the text an input
// method commits at once. Empty for anything else.
QString typedText(const QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        const Qt::KeyboardModifiers commands =
            Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        return (key->modifiers() & commands) ? QString() : key->text();
    }
    if (event->type() == QEvent::InputMethod) {
        const auto *input = static_cast<const QInputMethodEvent *>(event);
        if (input->preeditString().isEmpty() && input->replacementLength() == 0)
            return input->commitString();
    }
    return {};
}

bool isLineBreak(QStringView typed) {
    return typed == u"\r" || typed == u"\n" || typed == u"\u2028" || typed == u"\u2029";
}

} // namespace

SnippetExpansionController::SnippetExpansionController(QWidget *keyboardTarget)
    : m_keyboardTarget(keyboardTarget) {
    // A controller made now uses the snippets as they are stored now.
    SnippetLibrary::shared().setNeedsReload();
    if (keyboardTarget)
        keyboardTarget->installEventFilter(this);
}

SnippetExpansionController::~SnippetExpansionController() {
    stopObservingWillEnterForeground();
    if (m_keyboardTarget)
        m_keyboardTarget->removeEventFilter(this);
}

void SnippetExpansionController::observeWillEnterForeground() {
    platform::Application *application = platform::Application::shared();
    if (!application || m_foregroundObservation)
        return;
    m_foregroundObservation = connect(application, &platform::Application::willEnterForeground,
                                      this, [] { SnippetLibrary::shared().setNeedsReload(); });
}

void SnippetExpansionController::stopObservingWillEnterForeground() {
    disconnect(m_foregroundObservation);
    m_foregroundObservation = {};
}

bool SnippetExpansionController::eventFilter(QObject *watched, QEvent *event) {
    if (m_delivering || watched != m_keyboardTarget)
        return false;
    const QString typed = typedText(event);
    Pending pending;
    if (typed.isEmpty() || !SnippetIndex::isDelimiter(typed) || !pendingExpansion(typed, &pending))
        return false;
    if (isLineBreak(typed) && !takesLineBreaks()) {
        replace(pending.caret - pending.abbreviationLength, pending.caret, pending.expansion);
        return false;
    }
    deliverThenExpand(watched, event, pending);
    return true;
}

bool SnippetExpansionController::pendingExpansion(const QString &typed, Pending *pending) const {
    if (!SnippetStore::expansionEnabled())
        return false;
    const SnippetIndex &index = SnippetLibrary::shared().index();
    if (index.isEmpty() || hasSelection())
        return false;
    const qsizetype caret = caretPosition();
    const QString before = textBefore(caret, index.contextLength());
    const std::optional<SnippetIndex::Expansion> expansion = index.expansionFor(before, typed);
    if (!expansion)
        return false;
    *pending = {caret, expansion->abbreviationLength, before.right(expansion->abbreviationLength),
                expansion->text};
    return true;
}

void SnippetExpansionController::deliverThenExpand(QObject *watched, QEvent *event,
                                                   const Pending &pending) {
    const QPointer<SnippetExpansionController> self(this);
    const QPointer<QObject> target(watched);
    // Reset by hand: the field's handling of the key may end this controller.
    m_delivering = true;
    QCoreApplication::sendEvent(watched, event);
    // Delivered here: the event must not travel on to the field's parents a second time.
    event->accept();
    if (!self)
        return;
    m_delivering = false;
    if (!target || hasSelection())
        return;
    // Only when the delimiter went in right after the abbreviation, which is still there.
    const qsizetype caret = caretPosition();
    const qsizetype delimiterLength = caret - pending.caret;
    if (delimiterLength < 1 || delimiterLength > 2)
        return;
    const QString landed = textBefore(caret, pending.abbreviationLength + delimiterLength);
    const QString delimiter = landed.mid(pending.abbreviationLength);
    if (!landed.startsWith(pending.abbreviation) ||
        landed.size() != pending.abbreviation.size() + delimiterLength ||
        !SnippetIndex::isDelimiter(delimiter))
        return;
    const qsizetype start = pending.caret - pending.abbreviationLength;
    // With the delimiter in the replaced range, an undo leaves the caret after it, where it
    // was; a line break stays out of it, as lines are not to be joined and split again.
    if (isLineBreak(delimiter))
        replace(start, pending.caret, pending.expansion);
    else
        replace(start, caret, pending.expansion + delimiter);
}

} // namespace snippets
