#include "shell/WindowTitles.h"

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/ItemViewController.h"
#include "shell/PathServices.h"
#include "shell/WindowHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTimer>

namespace shell {

namespace WindowTitles {

namespace {

QString applicationName() {
    return QCoreApplication::applicationName();
}

QString titled(const QString &name) {
    return QStringLiteral("%1 \u2014 %2").arg(name, applicationName());
}

// The item a pane of root shows, when the pane itself is shown.
ItemViewController *shownItem(ApplicationViewController *root, BrowserViewController *pane) {
    if (!pane || !pane->isViewLoaded() || !root->isViewLoaded() ||
        !pane->view()->isVisibleTo(root->view()))
        return nullptr;
    return pane->currentItemViewController();
}

// What window shows, the lock aside: the document or folder of its root controller, when the
// window shows it (as its root, or presented over the document browser with an outside document).
Shown shownIn(platform::Window *window) {
    Shown shown;
    WindowHost *host = WindowHost::of(window);
    ApplicationViewController *root = host ? host->applicationViewController() : nullptr;
    if (!root)
        return shown;
    const platform::NavigationController *holder = platform::NavigationController::of(root);
    const bool rootShown =
        window->rootViewController() == root ||
        (holder && holder->presentingViewController() &&
         platform::Window::windowOf(holder->presentingViewController()->view()) == window);
    if (!rootShown)
        return shown;
    if (PathServices *paths = host->pathController())
        shown.localRoot = paths->localRoot();
    ItemViewController *secondary = shownItem(root, root->secondaryBrowser());
    ItemViewController *primary = shownItem(root, root->primaryBrowser());
    if (secondary && secondary->isFileViewController())
        shown.document = secondary->path();
    else if (primary && primary->isFileViewController())
        shown.document = primary->path();
    else if (primary && primary->isFolderViewController())
        shown.folder = primary->path();
    return shown;
}

void name(platform::Window *window, const QString &title) {
    if (window->windowTitle() != title)
        window->setWindowTitle(title);
}

void refreshAll() {
    platform::Application *application = platform::Application::shared();
    if (!application)
        return;
    const QList<platform::Window *> windows = application->windows();
    QHash<platform::Window *, Shown> shown;
    for (platform::Window *window : windows) {
        if (window->isLocked())
            shown[window].locked = true;
        else
            shown[window] = shownIn(window);
    }
    for (platform::Window *window : windows) {
        Shown &facts = shown[window];
        for (platform::Window *other : windows) {
            if (other != window && !shown[other].document.isEmpty())
                facts.documentsElsewhere << shown[other].document;
        }
        name(window, titleFor(facts));
    }
}

} // namespace

QString titleFor(const Shown &shown) {
    if (shown.locked)
        return applicationName();
    if (!shown.document.isEmpty()) {
        const QFileInfo file(shown.document);
        QString documentName = file.fileName();
        for (const QString &other : shown.documentsElsewhere) {
            if (QFileInfo(other).fileName() == documentName &&
                QDir::cleanPath(other) != QDir::cleanPath(shown.document)) {
                documentName = QStringLiteral("%1 (%2)").arg(documentName, file.dir().dirName());
                break;
            }
        }
        return titled(documentName);
    }
    if (!shown.folder.isEmpty() &&
        QDir::cleanPath(shown.folder) != QDir::cleanPath(shown.localRoot))
        return titled(QFileInfo(shown.folder).fileName());
    return applicationName();
}

void follow(platform::Window *window) {
    name(window, applicationName());
    QObject::connect(window, &platform::Window::shownChanged, window, [window] {
        // The lock's rule at once: nothing is named past it even for a turn of the loop.
        if (window->isLocked())
            name(window, titleFor(Shown{true, {}, {}, {}, {}}));
        refreshSoon();
    });
}

void refreshSoon() {
    static bool scheduled = false;
    QCoreApplication *application = QCoreApplication::instance();
    if (scheduled || !application)
        return;
    scheduled = true;
    QTimer::singleShot(0, application, [] {
        scheduled = false;
        refreshAll();
    });
}

} // namespace WindowTitles

} // namespace shell
