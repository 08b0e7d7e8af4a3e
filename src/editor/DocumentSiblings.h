#pragma once

#include <QList>
#include <QString>

namespace editor {

class DocumentSession;

// The sessions of one document of the Documents folder that several windows of this process
// show. They show one text: what the user changes in one window is carried into the others at
// once, as a change from elsewhere (never undone there); what one writes is the base of all, so
// that no window's save meets another's as a conflict; and the conflict copy that one goes on
// in, all go on in, so that one conflict makes one copy. A session takes part from join() until
// leave() (or its end); only those that have read their document and are neither outside nor
// closed count as showing it.
class DocumentSiblings {
public:
    static void join(DocumentSession *session);
    static void leave(DocumentSession *session);

    // The sessions other than except that show path.
    static QList<DocumentSession *> showing(const QString &path, const DocumentSession *except);
    // Carries the text of session into the other sessions of its document.
    static void carryText(DocumentSession *session);
    // The session that tells the user of what happened to the text they share: the one whose
    // text the active window shows, else session itself.
    static DocumentSession *teller(DocumentSession *session);
};

} // namespace editor
