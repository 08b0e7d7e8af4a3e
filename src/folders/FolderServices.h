#pragma once

#include <functional>

class PathController;
class QWidget;

namespace shell {
class ApplicationViewController;
}

// How the folder list reaches the application-wide document store and the root controller of a
// window. The application's wiring fills in the store; tests hand in their own.
struct FolderServices {
    static FolderServices &shared();

    std::function<PathController *()> pathController;

    // The store in use, or null when none is wired.
    static PathController *currentPathController();
    // The root controller of the window that shows view, else the application delegate's.
    static shell::ApplicationViewController *rootController(const QWidget *view);
};
