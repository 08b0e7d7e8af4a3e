#pragma once

#include <QtGlobal>

class QObject;

namespace shell {
class BrowserViewController;
}

namespace editor {

// The commands the editing text view hands to its controller. Key commands and the edit menu
// send them; the commands of the editor tools (print, mail, export, search, word tools) join
// this interface with those tools.
class FileViewDelegate {
public:
    virtual ~FileViewDelegate() = default;
    // Puts the title field into renaming with its whole text selected.
    virtual void rename(QObject *sender) = 0;
    // Queues a reconciliation of the document's folder.
    virtual void syncDirectory(QObject *sender) = 0;
    // The pane that holds the controller.
    virtual shell::BrowserViewController *browserViewController() const = 0;

    // Document commands of the key commands and the edit menu; a controller that does not
    // offer one leaves it doing nothing.
    virtual void print(QObject *sender) { Q_UNUSED(sender); }
    virtual void emailD(QObject *sender) { Q_UNUSED(sender); }
    virtual void openIn(QObject *sender) { Q_UNUSED(sender); }
    virtual void exportDocument(QObject *sender) { Q_UNUSED(sender); }
    // Shows the word, paragraph and character counts; the sender is the text view.
    virtual void showWordCount(QObject *sender) { Q_UNUSED(sender); }
    // Saves and closes a document held outside the Documents folder.
    virtual void goDBVC(QObject *sender) { Q_UNUSED(sender); }
    // The words of a word lookup arrived (the text view holds them): shows them to choose from.
    virtual void showSynonyms(QObject *sender) { Q_UNUSED(sender); }

    // The search: opens it (or closes an open one) and empties the replace field; steps to the
    // previous or next match; clears and leaves it.
    virtual void keyCommandBeginSearch(QObject *sender) { Q_UNUSED(sender); }
    virtual void searchPreviousMatch() {}
    virtual void searchNextMatch() {}
    virtual void exitSearch(QObject *sender) { Q_UNUSED(sender); }

    // The text view is being destroyed; its text can still be read (the sender is the view).
    virtual void fileViewWillBeDestroyed(QObject *sender) { Q_UNUSED(sender); }
};

} // namespace editor
