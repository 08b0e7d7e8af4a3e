#include "folders/FolderServices.h"
#include "folders/browser/Document.h"
#include "folders/browser/DocumentBrowserViewController.h"
#include "platform/Device.h"
#include "platform/Sandbox.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/ItemViewController.h"
#include "shell/ShellKeys.h"
#include "shell/support/StringAdditions.h"
#include "shell/views/ApplicationView.h"
#include "shell/views/BrowserView.h"
#include "shell/views/Button.h"
#include "shell/views/Searchbar.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <utility>

namespace {

// Its place, whether or not it stands there now.
QString documentsFolder() {
    return platform::Sandbox::documentsPath();
}

// A picture of the window as it looks now, to lay over what replaces it (null without a window).
QWidget *takeSnapshot(platform::Window *window) {
    return window ? window->snapshotView() : nullptr;
}

// Lays the snapshot over view, then dissolves it.
void dissolveSnapshot(QWidget *snapshot, QWidget *view, double delay, double duration) {
    if (!snapshot)
        return;
    if (!view) {
        delete snapshot;
        return;
    }
    const QSize size = snapshot->size();
    snapshot->setParent(view);
    snapshot->setGeometry(QRect(QPoint(0, 0), size));
    snapshot->show();
    snapshot->raise();
    QPointer<QWidget> guard(snapshot);
    platform::Animation::fade(snapshot, 0.0, duration, delay, platform::Animation::Curve::EaseInOut,
                              [guard](bool) { delete guard.data(); });
}

bool documentFocusMode() {
    return platform::UserDefaults::standard().boolForKey(shell::DocumentFocusModeDefaultsKey);
}

// An empty screen under the presented root controller.
class BlankViewController : public platform::ViewController {
public:
    using platform::ViewController::ViewController;
};

} // namespace

bool DocumentBrowserViewController::isLocalDocumentURL(const QUrl &url) {
    if (!url.isLocalFile())
        return false;
    const QString resolved = QFileInfo(url.toLocalFile()).canonicalFilePath();
    const QString documents = QFileInfo(documentsFolder()).canonicalFilePath();
    if (resolved.isEmpty() || documents.isEmpty())
        return false;
    return StringAdditions::isPathInsideFolder(resolved, documents);
}

platform::Window *DocumentBrowserViewController::presentingWindow() {
    if (isViewLoaded()) {
        if (platform::Window *window = platform::Window::windowOf(view()))
            return window;
    }
    shell::ApplicationController *application = shell::ApplicationController::shared();
    return application ? application->window() : nullptr;
}

shell::WindowHost *DocumentBrowserViewController::windowHost() {
    if (isViewLoaded()) {
        if (shell::WindowHost *host = shell::WindowHost::of(view()))
            return host;
    }
    return shell::ApplicationController::shared();
}

bool DocumentBrowserViewController::inWindowScene() {
    shell::WindowHost *host = windowHost();
    return host && host->isWindowScene();
}

void DocumentBrowserViewController::recordDocumentKind(shell::WindowHost::DocumentKind kind) {
    if (shell::WindowHost *host = windowHost())
        host->recordPresentedDocumentKind(kind);
}

shell::ApplicationViewController *DocumentBrowserViewController::rootControllerForPresenting() {
    shell::WindowHost *host = windowHost();
    if (!host)
        return nullptr;
    if (!host->isWindowScene())
        return host->applicationViewController();
    // In a window scene each document gets a fresh root controller. This screen may belong to a
    // pane of the root controller being replaced.
    shell::ApplicationViewController *replaced = host->applicationViewController();
    for (QObject *owner = parent(); owner; owner = owner->parent()) {
        if (owner == replaced) {
            setParent(host->hostObject());
            break;
        }
    }
    auto *root = new shell::ApplicationViewController();
    host->setApplicationViewController(root);
    releaseReplacedRootController(replaced);
    return root;
}

void DocumentBrowserViewController::releaseReplacedRootController(
    shell::ApplicationViewController *replaced) {
    if (!replaced || replaced->parent() || replaced->presentingViewController())
        return;
    platform::Window *window = presentingWindow();
    if (window && window->rootViewController() == replaced)
        return;
    replaced->deleteLater();
}

void DocumentBrowserViewController::prepareRootController(shell::ApplicationViewController *root) {
    root->openItem(documentsFolder(), false);
    platform::Animation::performWithoutAnimation([root]() { root->applyStatusBar(); });
    if (shell::BrowserViewController *primary = root->primaryBrowser())
        primary->browserView()->searchbar()->setHidden(true);
}

void DocumentBrowserViewController::presentDocumentAtURL(const QUrl &url) {
    if (!url.isValid())
        return;
    const bool local = isLocalDocumentURL(url);
    using Kind = shell::WindowHost::DocumentKind;
    recordDocumentKind(local ? Kind::Local : Kind::Outside);
    shell::ApplicationViewController *root = rootControllerForPresenting();
    if (!root)
        return;
    prepareRootController(root);

    if (!inWindowScene()) {
        if (platform::Window *window = presentingWindow()) {
            QWidget *snapshot = takeSnapshot(window);
            window->setRootViewController(root);
            dissolveSnapshot(snapshot, root->view(), 0.2, 0.4);
        }
        if (local)
            presentLocalDocument(url, root);
        else
            presentOutsideDocument(url, root, false);
        return;
    }
    if (!local) {
        if (std::exchange(m_newDocumentOpensNoEditor, false)) {
            // A document made here a moment ago: the browser shows it, no editor opens.
            return;
        }
        presentOutsideDocument(url, root, true);
        return;
    }
    if (platform::Window *window = presentingWindow()) {
        QWidget *snapshot = takeSnapshot(window);
        window->setRootViewController(root);
        dissolveSnapshot(snapshot, root->view(), 0.2, 0.4);
    }
    presentLocalDocument(url, root);
}

void DocumentBrowserViewController::presentOutsideDocument(const QUrl &url,
                                                           shell::ApplicationViewController *root,
                                                           bool inNavigationController) {
    const auto &make = FolderServices::shared().makeOutsideDocumentEditor;
    if (!make)
        return;
    // The document is made over the address as given, not the one its links lead to.
    auto *document = new Document(url);
    shell::ItemViewController *editor = make(url.toLocalFile(), document);
    if (!editor) {
        delete document;
        return;
    }
    if (inNavigationController) {
        // The outside document shown until now (the same one before a rename, or another) goes
        // with its editor.
        if (presentedViewController())
            dismissViewController(false);
        QWidget *snapshot = takeSnapshot(presentingWindow());
        auto *navigation = new platform::NavigationController(new BlankViewController());
        navigation->setNavigationBarHidden(true, false);
        presentViewController(navigation, false);
        navigation->pushViewController(root, false);
        dissolveSnapshot(snapshot, root->view(), 0.1, 0.2);
    }
    showEditorInPanes(root, editor);
}

void DocumentBrowserViewController::showEditorInPanes(shell::ApplicationViewController *root,
                                                      QObject *editorObject) {
    auto *editor = static_cast<shell::ItemViewController *>(editorObject);
    if (platform::Device::isPad()) {
        shell::BrowserViewController *pane = root->secondaryBrowser();
        pane->beginUpdates();
        std::unique_ptr<shell::ItemViewController> popped(pane->pop(false));
        pane->push(editor, false);
        pane->endUpdates(false);
        shell::ApplicationView *rootView = root->applicationView();
        if (!documentFocusMode())
            rootView->toggleDocumentFocusMode();
        if (documentFocusMode())
            rootView->removeToggleDocumentFocusButton();
        return;
    }
    shell::BrowserViewController *pane = root->primaryBrowser();
    pane->beginUpdates();
    pane->push(editor, true);
    pane->endUpdates(false);
}

void DocumentBrowserViewController::presentLocalDocument(const QUrl &url,
                                                         shell::ApplicationViewController *root) {
    // From here on the browser may no longer be the window's root.
    m_newDocumentOpensNoEditor = false;
    if (shell::BrowserViewController *primary = root->primaryBrowser())
        primary->browserView()->searchbar()->setHidden(true);
    const QString documents = documentsFolder();
    root->openItem(documents, true, false, false);

    const QString resolved = QFileInfo(url.toLocalFile()).canonicalFilePath();
    const QString tail =
        StringAdditions::pathTailBelowFolder(resolved, QFileInfo(documents).canonicalFilePath());
    QString path = documents;
    for (const QString &component : StringAdditions::pathComponents(tail)) {
        path += QLatin1Char('/') + component;
        root->openItem(path, false);
        const bool fills = platform::Device::isPad() && root->isViewLoaded() &&
                           platform::Window::viewFillsScreen(root->view());
        if (fills && documentFocusMode()) {
            root->applicationView()->toggleDocumentFocusMode();
            root->applicationView()->addForLocalToggleDocumentFocusButton();
        }
    }
    root->hideKeyboard();
}
