// The editor's screen for documents kept outside the Documents folder: the "Done" button, and
// leaving once the document (which its session keeps) is closed.

#include "editor/FileView.h"
#include "editor/FileViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/DocumentBrowserScreen.h"
#include "shell/SceneController.h"
#include "shell/ShellServices.h"
#include "shell/views/BrowserView.h"
#include "shell/views/Button.h"
#include "shell/views/Titlebar.h"

#include <QPointer>

namespace editor {

shell::ApplicationViewController *FileViewController::outsideRootController() {
    QWidget *seenFrom = isViewLoaded() ? view() : nullptr;
    if (auto *scene = dynamic_cast<shell::SceneController *>(
            seenFrom ? platform::WindowScene::delegateOf(seenFrom) : nullptr)) {
        if (scene->applicationViewController())
            return scene->applicationViewController();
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
    closeOutsideDocument(platform::Application::scenesInUse());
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
    if (platform::Application::scenesInUse()) {
        for (QObject *owner = parent(); owner; owner = owner->parent()) {
            if (auto *navigation = qobject_cast<platform::NavigationController *>(owner)) {
                navigation->dismissViewController(true);
                return;
            }
        }
        return;
    }
    shell::ApplicationController *application = shell::ApplicationController::shared();
    platform::Window *window = application ? application->window() : nullptr;
    const auto &make = shell::ShellServices::shared().makeDocumentBrowserViewController;
    shell::DocumentBrowserScreen *browser = make ? make() : nullptr;
    if (!window || !browser)
        return;
    if (!browser->parent())
        browser->setParent(application);
    window->transitionToRootViewController(browser, 0.2, 0.2);
}

} // namespace editor
