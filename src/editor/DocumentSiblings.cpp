#include "editor/DocumentSiblings.h"

#include "editor/DocumentSession.h"

#include <QDir>
#include <QPointer>
#include <QScopedValueRollback>
#include <QWidget>

namespace editor {

namespace {

QList<QPointer<DocumentSession>> &sessions() {
    static QList<QPointer<DocumentSession>> joined;
    return joined;
}

// Set while a text is carried from one window's session into the others'.
bool carrying = false;

bool showsText(const DocumentSession *session) {
    return session->hasBase() && !session->isOutside() && !session->isClosed() &&
           session->editedText()->shownIn();
}

} // namespace

void DocumentSiblings::join(DocumentSession *session) {
    if (!session || sessions().contains(session))
        return;
    sessions().append(session);
    QObject::connect(session, &DocumentSession::wrote, session, [session](const QString &text) {
        for (DocumentSession *sibling : showing(session->path(), session))
            sibling->fileWrittenElsewhere(text);
    });
    QObject::connect(session, &DocumentSession::conflicted, session,
                     [session](const QString &original, const QString &copy) {
                         for (DocumentSession *sibling : showing(original, session))
                             sibling->followInto(copy);
                     });
    // One text kept makes one copy: the others that show the same text go on in it too, with
    // nothing left to keep.
    QObject::connect(session, &DocumentSession::keptInRecoveryCopy, session,
                     [session](const QString &original, const QString &copy) {
                         const QString text = session->editedText()->text();
                         for (DocumentSession *sibling : showing(original, session)) {
                             if (sibling->editedText()->text() != text)
                                 continue;
                             sibling->followInto(copy);
                             sibling->fileWrittenElsewhere(text);
                         }
                     });
}

void DocumentSiblings::leave(DocumentSession *session) {
    sessions().removeAll(session);
    sessions().removeAll(nullptr);
}

QList<DocumentSession *> DocumentSiblings::showing(const QString &path,
                                                   const DocumentSession *except) {
    QList<DocumentSession *> found;
    if (except && (except->isOutside() || except->isClosed()))
        return found;
    const QString file = QDir::cleanPath(path);
    for (DocumentSession *session : std::as_const(sessions())) {
        // A session that has not read its document yet reads the file itself at its first pass.
        if (session && session != except && showsText(session) &&
            QDir::cleanPath(session->path()) == file)
            found.append(session);
    }
    return found;
}

void DocumentSiblings::carryText(DocumentSession *session) {
    if (carrying || !session->editedText()->shownIn())
        return;
    const QList<DocumentSession *> others = showing(session->path(), session);
    if (others.isEmpty())
        return;
    const QScopedValueRollback<bool> carryingNow(carrying, true);
    const QString text = session->editedText()->text();
    for (DocumentSession *sibling : others) {
        EditedText *shown = sibling->editedText();
        const QString before = shown->text();
        if (before == text)
            continue;
        // As a merge comes in: the sibling's own steps stay undoable across it.
        shown->replaceText(before, text, true);
        // Its session hears of it as of typing, so that it saves what it shows.
        sibling->textChanged();
    }
}

DocumentSession *DocumentSiblings::teller(DocumentSession *session) {
    // Where the user is: the window that has the keys, when one of them shows the document.
    const QWidget *own = session->editedText()->shownIn();
    if (own && own->window()->isActiveWindow())
        return session;
    for (DocumentSession *sibling : showing(session->path(), session)) {
        if (sibling->editedText()->shownIn()->window()->isActiveWindow())
            return sibling;
    }
    return session;
}

} // namespace editor
