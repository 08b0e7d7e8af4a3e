// The editor's screen for documents kept outside the Documents folder: the "Done" button, and
// leaving once the document (which its session keeps) is closed.

#include "editor/FileView.h"
#include "editor/FileViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/DocumentBrowserScreen.h"
#include "shell/ShellServices.h"
#include "shell/WindowHost.h"
#include "shell/views/BrowserView.h"
#include "shell/views/Button.h"
#include "shell/views/Titlebar.h"

#include <QPointer>

namespace editor {

shell::WindowHost *FileViewController::windowHost() {
    return shell::WindowHost::of(isViewLoaded() ? view() : nullptr);
}

shell::ApplicationViewController *FileViewController::outsideRootController() {
    if (shell::WindowHost *host = windowHost()) {
        if (host->applicationViewController())
            return host->applicationViewController();
    }
    shell::ApplicationController *application = shell::ApplicationController::shared();
    return application ? application->applicationViewController() : nullptr;
}

void FileViewController::installDoneButton() {
    shell::BrowserViewController *pane = browserViewController();
    if (!pane)
        return;
    QPointer<FileViewController> self(this);
    shell::Button *done = shell::Button::withTitle(
        QStringLiteral("Done"),
        [self]() {
            if (self)
                self->goDBVC();
        },
        QMarginsF(5, 0, 10, 0));
    done->setObjectName(QStringLiteral("outsideDocumentDone"));
    done->setFont(fileView()->font());
    pane->browserView()->titlebar()->setLeftButton(done);
}

void FileViewController::goDBVC(QObject *sender) {
    Q_UNUSED(sender);
    closeOutsideDocument(true);
}

void FileViewController::dismissAVC() {
    // Asked by the window's host only where the editor is presented over the document browser.
    closeOutsideDocument(true);
}

void FileViewController::closeOutsideDocument(bool leave) {
    QPointer<FileViewController> self(this);
    // The text stays in the editor until it can be stored.
    m_session->closeOutsideDocument([self, leave](bool closed) {
        if (self && closed && leave)
            self->leaveOutsideDocument();
    });
}

void FileViewController::leaveOutsideDocument() {
    shell::WindowHost *host = windowHost();
    if (host && host->isWindowScene()) {
        for (QObject *owner = parent(); owner; owner = owner->parent()) {
            if (auto *navigation = qobject_cast<platform::NavigationController *>(owner)) {
                navigation->dismissViewController(true);
                return;
            }
        }
        return;
    }
    platform::Window *window = host ? host->window() : nullptr;
    const auto &make = shell::ShellServices::shared().makeDocumentBrowserViewController;
    if (!window || !make)
        return;
    shell::DocumentBrowserScreen *browser = make();
    if (!browser)
        return;
    if (!browser->parent())
        browser->setParent(host->hostObject());
    window->transitionToRootViewController(browser, 0.2, 0.2);
}

} // namespace editor
