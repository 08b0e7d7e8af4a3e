#pragma once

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
};

} // namespace editor
