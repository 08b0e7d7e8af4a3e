#pragma once

#include "platform/ui/ViewController.h"

#include <QUrl>

namespace platform {
class Window;
}

namespace shell {

// The system document browser screen, as the shell uses it.
class DocumentBrowserScreen : public platform::ViewController {
    Q_OBJECT

public:
    using platform::ViewController::ViewController;

    virtual bool showStatusBarD() const = 0;
    virtual void setShowStatusBarD(bool show) = 0;
    virtual void presentDocumentAtURL(const QUrl &url) = 0;
    // Presents the document to be written in: once it shows, the keyboard is in its text, so
    // that the words typed next go there, whether the document opened in the panes or over
    // this screen.
    void presentDocumentToWriteIn(const QUrl &url);
    // Takes the tint that the settings give the document browser now.
    virtual void updateTintColor() {}

    // Makes a document browser screen through the shell's services and cross-dissolves window to
    // it; owner keeps the screen when nothing else does. Null when none can be made.
    static DocumentBrowserScreen *installAsRoot(platform::Window *window, QObject *owner);
};

} // namespace shell
