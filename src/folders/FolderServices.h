#pragma once

#include <functional>

class Document;
class PathController;
class QString;
class QWidget;

namespace shell {
class ApplicationViewController;
class ItemViewController;
} // namespace shell

// How the folder list reaches the application-wide document store and the root controller of a
// window. The application's wiring fills in the store; tests hand in their own.
struct FolderServices {
    static FolderServices &shared();

    std::function<PathController *()> pathController;
    // The editing screen of an outside document, which takes the document (none: such documents
    // cannot be edited in this build).
    std::function<shell::ItemViewController *(const QString &path, Document *document)>
        makeOutsideDocumentEditor;

    // The store in use, or null when none is wired.
    static PathController *currentPathController();
    // The root controller of the window scene that shows view (which may show it inside a
    // controller presented over the document browser), else the root controller that is the
    // window's root, else the application delegate's.
    static shell::ApplicationViewController *rootController(const QWidget *view);
};
