#pragma once

#include "platform/ui/documents/DocumentBrowserView.h"
#include "shell/DocumentBrowserScreen.h"
#include "shell/WindowHost.h"

#include <QUrl>

namespace shell {
class ApplicationViewController;
} // namespace shell

namespace platform {
class Window;
}

// The document browser screen: the documents of the whole machine, from which the user picks a
// document (the application's own Documents folder included), makes a new one, opens the
// settings and, on a tablet, opens a document in a new window. Every document chosen here goes
// to presentDocumentAtURL(), which shows a document of the Documents folder in the folder lists
// and the editor, and any other in the editor over an outside document.
class DocumentBrowserViewController : public shell::DocumentBrowserScreen,
                                      public platform::DocumentBrowserViewDelegate {
    Q_OBJECT

public:
    explicit DocumentBrowserViewController(QObject *parent = nullptr);
    ~DocumentBrowserViewController() override;

    platform::DocumentBrowserView *browserView();
    quint64 documentBrowserStyle() const { return m_documentBrowserStyle; }

    void viewWillAppear(bool animated) override;
    void updateTintColor() override;
    void showSettingsFromBrowser(QObject *sender = nullptr);

    bool showStatusBarD() const override { return m_showStatusBarD; }
    void setShowStatusBarD(bool show) override;

    // The activity that opens the document in a window: its "activityType", "title" and
    // "userInfo" (with the document's path under "pathId").
    static QVariantMap openDetailUserActivity(const QUrl &url);
    // "Open in a New Window": a new window is asked for with the document's activity and shows
    // the document; this window keeps what it shows. Where no new window can be had the document
    // opens here.
    void openInNewWindow(const QList<QUrl> &urls);

    // platform::DocumentBrowserViewDelegate
    void
    documentBrowserDidRequestDocumentCreation(platform::DocumentBrowserView *browser,
                                              platform::DocumentImportHandler handler) override;
    void documentBrowserDidPickDocumentURLs(platform::DocumentBrowserView *browser,
                                            const QList<QUrl> &urls) override;
    void documentBrowserDidImportDocument(platform::DocumentBrowserView *browser,
                                          const QUrl &source, const QUrl &destination) override;
    void documentBrowserFailedToImportDocument(platform::DocumentBrowserView *browser,
                                               const QUrl &url,
                                               const platform::Error &error) override;
    QList<platform::DocumentBrowserEntry>
    documentBrowserEntriesWithoutTextNames(platform::DocumentBrowserView *browser,
                                           const QString &folder) override;
    // Opened only under a text name, which the user is offered to give it, as in the folder list.
    void documentBrowserDidPickEntryWithoutTextName(
        platform::DocumentBrowserView *browser,
        const platform::DocumentBrowserEntry &entry) override;
    void documentBrowserFailedToOpenPlace(platform::DocumentBrowserView *browser,
                                          const platform::Error &error) override;

    void presentDocumentAtURL(const QUrl &url) override;

    // True when url names an existing item strictly below the Documents folder, once symbolic
    // links are resolved (the Documents folder itself is not).
    static bool isLocalDocumentURL(const QUrl &url);

    static constexpr const char *OpenInNewWindowActionIdentifier = "com.zt.Corvane.newWindow";

protected:
    void loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyBrowserStyle();
    void installNewWindowAction();
    platform::Window *presentingWindow();
    // The host of the window this screen shows in (the application delegate's before it is in
    // one).
    shell::WindowHost *windowHost();
    bool inWindowScene();
    void recordDocumentKind(shell::WindowHost::DocumentKind kind);
    shell::ApplicationViewController *rootControllerForPresenting();
    void prepareRootController(shell::ApplicationViewController *root);
    void presentOutsideDocument(const QUrl &url, shell::ApplicationViewController *root,
                                bool inNavigationController);
    void presentLocalDocument(const QUrl &url, shell::ApplicationViewController *root);
    void showEditorInPanes(shell::ApplicationViewController *root, class QObject *editor);
    void releaseReplacedRootController(shell::ApplicationViewController *replaced);

    bool m_showStatusBarD = false;
    quint64 m_documentBrowserStyle = 1;
    // A document made here a moment ago shows in the browser: its presentation opens no editor
    // (once).
    bool m_newDocumentOpensNoEditor = false;
};
