#include "MirrorFile.h"
#include "TestSandbox.h"
#include "dropbox/DropboxEmulator.h"

#include "app/KelvoraApplication.h"
#include "app/StorePathServices.h"
#include "components/dropbox/ClientsManager.h"
#include "components/snippets/CompanionAppProbe.h"
#include "components/snippets/SnippetStore.h"
#include "editor/FileView.h"
#include "editor/FileViewController.h"
#include "editor/KeyCommands.h"
#include "folders/FolderViewController.h"
#include "folders/PathView.h"
#include "folders/browser/DocumentBrowserViewController.h"
#include "platform/Device.h"
#include "platform/Keychain.h"
#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"
#include "platform/Sandbox.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/UserActivity.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/documents/DocumentBrowserView.h"
#include "platform/ui/keyboard/KeyboardTracker.h"
#include "platform/ui/table/TableViewCell.h"
#include "platform/ui/text/TextView.h"
#include "settings/DropboxSettingsViewController.h"
#include "settings/extras/TextExpanderSettingsViewController.h"
#include "settings/kit/IFChoiceTableViewController.h"
#include "settings/kit/IFControlTableViewCell.h"
#include "settings/kit/IFGenericTableViewController.h"
#include "settings/kit/IFPreferencesModel.h"
#include "settings/kit/IFTextViewTableView.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/PathServices.h"
#include "shell/SceneController.h"
#include "shell/ScenePathServices.h"
#include "shell/ShellKeys.h"
#include "shell/WindowHost.h"
#include "shell/views/ApplicationView.h"
#include "shell/views/BrowserView.h"
#include "shell/views/Button.h"
#include "shell/views/MenuView.h"
#include "shell/views/Titlebar.h"
#include "shell/views/Toolbar.h"
#include "store/PathController.h"
#include "store/StoreKeys.h"
#include "store/SyncController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <sqlite3.h>

#include <memory>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Kelvora as main() builds it (the program's own application object, on the window-scene road),
// with a second window.
struct TwoWindows {
    TwoWindows()
        : kelvora(std::make_unique<KelvoraApplication>())
        , application(&kelvora->application())
        , delegate(&kelvora->delegate()) {}
    // Quitting, then the windows and controllers the program let go of, while the test's
    // sandbox is still in place.
    ~TwoWindows() {
        kelvora.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TwoWindows(const TwoWindows &) = delete;
    TwoWindows &operator=(const TwoWindows &) = delete;
    bool launch() {
        return kelvora->launch() &&
               application->connectScene(platform::WindowSceneSessionRoleApplication) && scene(0) &&
               scene(1);
    }
    shell::SceneController *scene(int index) const {
        platform::WindowScene *each = application->connectedScenes().value(index);
        return each ? dynamic_cast<shell::SceneController *>(each->delegate()) : nullptr;
    }
    // Window index shown at a size with room for both panes, exposed and active (the keyboard
    // focus in it); null when it did not get there.
    platform::Window *showActive(int index) const {
        platform::Window *window = scene(index)->window();
        window->resize(1024, 700);
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            return nullptr;
        window->activateWindow();
        const bool active = QTest::qWaitFor(
            [window] { return QGuiApplication::focusWindow() == window->windowHandle(); });
        return active ? window : nullptr;
    }
    // The window's root controller in place of its document browser, showing Documents, marked
    // as the browser marks a window when it presents a document of Documents.
    shell::ApplicationViewController *showRoot(int index) const {
        shell::SceneController *host = scene(index);
        host->setDocumentKind(shell::WindowHost::DocumentKind::Local);
        shell::ApplicationViewController *root = host->applicationViewController();
        host->window()->setRootViewController(root);
        host->window()->resize(1024, 700);
        host->window()->show();
        return root;
    }
    // Window 2 shows note (a document of Documents) in its editor, the keyboard focus in its
    // text; the editor, or null when it does not show.
    shell::ItemViewController *editInWindow2(const QString &note) const {
        shell::ApplicationViewController *root = showRoot(1);
        root->openItem(QFileInfo(note).path(), false);
        root->openItem(note, false);
        // On a phone the editor takes the place of the folder list.
        shell::BrowserViewController *pane =
            platform::Device::isPad() ? root->secondaryBrowser() : root->primaryBrowser();
        if (!QTest::qWaitFor([pane] { return pane->currentItemViewController() != nullptr; }))
            return nullptr;
        shell::ItemViewController *editor = pane->currentItemViewController();
        platform::Window *window = showActive(1);
        if (!window)
            return nullptr;
        QWidget *text = editor->view();
        text->setFocus(Qt::MouseFocusReason);
        const bool focused = QTest::qWaitFor([text, window] {
            return text->hasFocus() && QGuiApplication::focusWindow() == window->windowHandle();
        });
        return focused ? editor : nullptr;
    }
    // Documents/Notes/Note.txt ("draft") in window 2's editor, the keyboard focus in its text,
    // while window 1 shows the Notes folder; the editor, or null when it does not show.
    shell::ItemViewController *editNoteBesideItsFolder() const {
        const QString notes = delegate->pathController()->localRoot() + QStringLiteral("/Notes");
        if (!writeFile(notes + QStringLiteral("/Note.txt"), "draft"))
            return nullptr;
        showRoot(0)->openItem(notes, false);
        if (!QTest::qWaitFor([this] { return folderList(0) != nullptr; }))
            return nullptr;
        return editInWindow2(notes + QStringLiteral("/Note.txt"));
    }
    // The pane that shows the editor of a document from outside Documents in root.
    static shell::BrowserViewController *outsideEditorPane(shell::ApplicationViewController *root) {
        return platform::Device::isPad() ? root->secondaryBrowser() : root->primaryBrowser();
    }
    // Window 2, active, with path (a document outside Documents) picked in its document browser
    // and shown in an editor presented over the browser; the browser, or null when it does not
    // show.
    DocumentBrowserViewController *pickOutsideDocumentInWindow2(const QString &path) const {
        shell::SceneController *host = scene(1);
        auto *browser =
            dynamic_cast<DocumentBrowserViewController *>(host->documentBrowserViewController());
        if (!showActive(1) || !browser)
            return nullptr;
        browser->browserView()->pickDocuments({QUrl::fromLocalFile(path)});
        const bool shown = QTest::qWaitFor([host, browser, &path] {
            shell::ItemViewController *editor =
                outsideEditorPane(host->applicationViewController())->currentItemViewController();
            return browser->presentedViewController() && editor && editor->path() == path;
        });
        return shown ? browser : nullptr;
    }
    // The editor of window index's secondary pane (null when none shows).
    editor::FileView *editorView(int index) const {
        shell::ItemViewController *item =
            outsideEditorPane(scene(index)->applicationViewController())
                ->currentItemViewController();
        return item && item->isFileViewController() ? qobject_cast<editor::FileView *>(item->view())
                                                    : nullptr;
    }
    // The title of window index's folder list as it is drawn.
    QString folderTitle(int index) const {
        for (PathView *title : scene(index)->window()->findChildren<PathView *>()) {
            if (title->accessibleName() == QLatin1String("Folder title") && title->isVisible())
                return title->shownTitle();
        }
        return {};
    }
    // What window index's editor holds once the user has clicked into it, selected all and typed
    // text there.
    QString typedInEditor(int index, const QString &text) const {
        editor::FileView *editor = editorView(index);
        if (!editor || !showActive(index))
            return {};
        QWidget *page = editor->textEdit()->viewport();
        QTest::mouseClick(page, Qt::LeftButton, {}, page->rect().center());
        if (!QTest::qWaitFor([editor] { return editor->textEdit()->hasFocus(); }))
            return {};
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
        return editor->text();
    }
    FolderViewController *folderList(int index) const {
        shell::ApplicationViewController *root = scene(index)->applicationViewController();
        return qobject_cast<FolderViewController *>(
            root->primaryBrowser()->currentItemViewController());
    }
    QStringList rowNames(int index) const {
        QStringList names;
        shell::ApplicationViewController *root = scene(index)->applicationViewController();
        FolderViewController *list = folderList(index);
        // The sample documents of a first launch are left out.
        for (const auto &item : list->items()) {
            if (!item->name().startsWith(QLatin1String("Hello")) &&
                !item->name().startsWith(QLatin1String("Tips")))
                names << root->displayNameForPath(item->path(), item->isDirectory());
        }
        return names;
    }

    std::unique_ptr<KelvoraApplication> kelvora;
    platform::Application *application;
    shell::ApplicationController *delegate;
};

// The one sync engine of the process, as the wiring builds it.
StorePathServices *engineOf(const TwoWindows &app) {
    return dynamic_cast<StorePathServices *>(app.delegate->pathController());
}

// What the system reports when the machine's network changes: the probes of the engine find
// their hosts again.
void reportNetworkChange(StorePathServices *engine) {
    for (platform::Reachability *probe :
         engine->syncController()->findChildren<platform::Reachability *>())
        Q_EMIT probe->reachabilityChanged(true);
}

QStringList capturedMessages;
QtMessageHandler previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    capturedMessages.append(message);
    previousHandler(type, context, message);
}

// Every message logged while it lives.
struct LogCapture {
    LogCapture() {
        capturedMessages.clear();
        previousHandler = qInstallMessageHandler(captureMessage);
    }
    ~LogCapture() { qInstallMessageHandler(previousHandler); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;
};

// The shadow store's rows: how many in all, and the paths (parent row and name) held by more
// than one row.
struct ShadowRows {
    int total = -1;
    QStringList repeated;
};

ShadowRows shadowRows() {
    ShadowRows rows;
    const QByteArray path =
        QFile::encodeName(platform::Sandbox::applicationSupportPath() + "/ShadowMetadata.sqlite");
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM ShadowMetadata", -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        rows.total = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    if (sqlite3_prepare_v2(db,
                           "SELECT IFNULL(parent, 0), normalizedName FROM ShadowMetadata "
                           "GROUP BY parent, normalizedName HAVING COUNT(*) > 1",
                           -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            rows.repeated << QStringLiteral("%1/%2").arg(
                QString::number(sqlite3_column_int(statement, 0)),
                QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(statement, 1))));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// The class of a shown view of window that lies over view (empty when none does).
QString viewCovering(const platform::Window *window, const QWidget *view) {
    for (QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child != view && child->isVisible() && child->geometry().intersects(view->geometry()))
            return QString::fromLatin1(child->metaObject()->className());
    }
    return {};
}

// The row of a settings table labelled label (an invalid path when there is none).
platform::IndexPath rowLabelled(platform::TableView *table, const QString &label) {
    for (int section = 0; section < table->numberOfSections(); ++section) {
        for (int row = 0; row < table->numberOfRowsInSection(section); ++row) {
            platform::TableViewCell *cell = table->cellForRowAtIndexPath({section, row});
            if (cell && cell->textLabel()->text() == label)
                return {section, row};
        }
    }
    return {-1, -1};
}

// The button of a window's folder-list toolbar with this accessible name.
shell::Button *toolbarButton(shell::ApplicationViewController *root, const QString &name) {
    shell::Toolbar *toolbar = root->primaryBrowser()->browserView()->toolbar();
    for (shell::Button *button : toolbar->findChildren<shell::Button *>()) {
        if (button->accessibleName() == name)
            return button;
    }
    return nullptr;
}

// The Dropbox settings presented in the window of root, and the account unlinked there as a user
// does (the row, then "Unlink" in the alert); the settings' table, or null when a step failed.
IFTextViewTableView *unlinkInDropboxSettings(shell::ApplicationViewController *root) {
    auto *screen = new DropboxSettingsViewController;
    screen->setModel(std::make_shared<IFPreferencesModel>());
    root->presentViewController(new platform::NavigationController(screen), false);
    IFTextViewTableView *table = screen->tableView();
    table->tapRowAtIndexPath({1, 0}); // "Unlink from Dropbox Account"
    if (!QTest::qWaitFor([] { return platform::Alert::visibleAlerts().size() == 1; }) ||
        !platform::Alert::visibleAlerts().first()->pressButton(QStringLiteral("Unlink")))
        return nullptr;
    return table;
}

// The shown button of a title named name ("Folder Menu", "Document Menu") in the window of root
// (null when there is none).
QAbstractButton *titleMenuButton(shell::ApplicationViewController *root, const QString &name) {
    QAbstractButton *found = nullptr;
    for (auto *each : root->view()->findChildren<QAbstractButton *>()) {
        if (each->accessibleName() == name && each->isVisible())
            found = each;
    }
    return found;
}

// In the settings opening over root, the screen of the row labelled screen, as a user opens it;
// the settings' navigation controller, or null when a step failed.
platform::NavigationController *openSettingsRow(platform::ViewController *root,
                                                const QString &screen) {
    if (!QTest::qWaitFor([root] { return root->presentedViewController() != nullptr; }))
        return nullptr;
    auto *navigation =
        qobject_cast<platform::NavigationController *>(root->presentedViewController());
    auto *list = navigation
                     ? qobject_cast<IFGenericTableViewController *>(navigation->topViewController())
                     : nullptr;
    const platform::IndexPath row =
        list ? rowLabelled(list->tableView(), screen) : platform::IndexPath{-1, -1};
    if (row.section < 0)
        return nullptr;
    list->tableView()->tapRowAtIndexPath(row);
    return navigation->topViewController() != list ? navigation : nullptr;
}

// The settings opened by pressing settings (a button of what root shows), then the screen of the
// row labelled screen, as a user opens them; the settings' navigation controller, or null when a
// step failed.
platform::NavigationController *openSettingsScreen(QAbstractButton *settings,
                                                   platform::ViewController *root,
                                                   const QString &screen) {
    if (!settings)
        return nullptr;
    QTest::mouseClick(settings, Qt::LeftButton, {}, settings->rect().center());
    return openSettingsRow(root, screen);
}

// In the settings screen on top of navigation, the row labelled setting (after the rows of the
// screens on the way, "Screen > Row") changed as a user changes it: choice -1 flips its switch,
// 1000 steps it up, another picks that choice of its list; a colour row's colour becomes shown
// ("#RRGGBB"), typed into its colour screen. False when a step found nothing to press.
bool changeOnScreen(platform::NavigationController *navigation, const QString &setting, int choice,
                    const QString &shown) {
    QStringList way = setting.split(QStringLiteral(" > "));
    const QString last = way.takeLast();
    for (const QString &screen : way) {
        if (!openSettingsRow(navigation->presentingViewController(), screen))
            return false;
    }
    platform::ViewController *top = navigation->topViewController();
    if (auto *snippets = qobject_cast<TextExpanderSettingsViewController *>(top)) {
        QTest::mouseClick(snippets->textExpanderToggle(), Qt::LeftButton);
        return true;
    }
    auto *table = qobject_cast<IFGenericTableViewController *>(top);
    const platform::IndexPath row =
        table ? rowLabelled(table->tableView(), last) : platform::IndexPath{-1, -1};
    if (row.section < 0)
        return false;
    platform::TableViewCell *cell = table->tableView()->cellForRowAtIndexPath(row);
    if (choice == -1) {
        auto *toggle =
            qobject_cast<platform::Switch *>(static_cast<IFControlTableViewCell *>(cell)->view());
        if (toggle)
            toggle->click();
        return toggle;
    }
    if (choice == 1000) {
        for (QToolButton *button : cell->findChildren<QToolButton *>()) {
            if (button->accessibleName() == QLatin1String("Increase")) {
                QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
                return true;
            }
        }
        return false;
    }
    table->tableView()->tapRowAtIndexPath(row);
    if (auto *list = qobject_cast<IFChoiceTableViewController *>(navigation->topViewController())) {
        list->tableView()->tapRowAtIndexPath({0, choice});
        return true;
    }
    auto *hex = navigation->topViewController()->view()->findChild<QLineEdit *>(
        QStringLiteral("rgbTextField"));
    if (!hex)
        return false;
    hex->setFocus(Qt::MouseFocusReason);
    hex->selectAll();
    QTest::keyClicks(hex, shown.mid(1));
    return true;
}

// The account linked from the Dropbox settings' table, as a user does: the row opens the
// authorisation page in the browser, which goes back to Kelvora. False when a step failed.
bool linkInDropboxSettings(platform::TableView *table) {
    QUrl opened;
    dropbox::ClientsManager &clients = PathController::dropboxClientsManager();
    clients.setOpenURLHandler([&opened](const QUrl &url) {
        opened = url;
        return true;
    });
    table->tapRowAtIndexPath({1, 0}); // "Link to Dropbox Account"
    clients.setOpenURLHandler([](const QUrl &) { return true; });
    return opened.isValid() && DropboxEmulator::followInBrowser(opened) &&
           QTest::qWaitFor([&clients] { return clients.authorizedClient() != nullptr; }, 10000);
}

int requestsFor(const QList<QJsonObject> &log, const QString &route, const QString &path) {
    int count = 0;
    for (const QJsonObject &entry : log) {
        if (entry.value(QStringLiteral("route")).toString() == route &&
            entry.value(QStringLiteral("path")).toString().compare(path, Qt::CaseInsensitive) == 0)
            ++count;
    }
    return count;
}

} // namespace

// The running application with two windows: one sync engine serves both, a setting changed in
// one window shows in both, and each window's buttons act in that window.
class WindowsInAppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The Dropbox client is set up once per process, with the addresses of the emulator then
    // running: one emulator serves every test, emptied before each.
    void initTestCase() {
        m_emulator = std::make_unique<DropboxEmulator>();
        QVERIFY2(m_emulator->isRunning(), qPrintable(m_emulator->errorString()));
    }
    void init() {
        for (const QJsonObject &entry : m_emulator->tree()) {
            const QString path = entry.value(QStringLiteral("path_lower")).toString();
            if (path.count(QLatin1Char('/')) == 1)
                QVERIFY(m_emulator->remove(path));
        }
        QVERIFY(m_emulator->clearRequestLog());
    }
    void cleanupTestCase() { m_emulator.reset(); }

    void oneEngineListsAndDownloadsEachPathOnce();
    void unlinkAnotherFolderAndRelinkActOnTheOneEngine();
    void unlinkingForgetsTheOpenFolderAndFile_data();
    void unlinkingForgetsTheOpenFolderAndFile();
    void aWindowShowingOnlyTheBrowserNeitherSavesNorSyncs();
    void settingsReachBothWindowsWhoeverWritesThem_data();
    void settingsReachBothWindowsWhoeverWritesThem();
    void toolbarButtonsActInTheirOwnWindow();
    void commandsOfWindow2ActInWindow2_data();
    void commandsOfWindow2ActInWindow2();
    void creatingAnItemEndsTextEditingFirst();
    void theKeyboardIsEachWindowsOwn_data();
    void theKeyboardIsEachWindowsOwn();
    void closingTheExtendedKeyboardSettingsGivesTheKeyboardBackInTheirWindow();
    void aURLCommandOverAnOutsideDocumentThenQuit();
    void aNewFolderFromTheDesktopOverAnOutsideDocument();
    void aFailedNewOutsideDocumentIsShownAndLeavesNothing();
    void aRenamedOutsideDocumentIsShownAgainInItsWindow();
    void theKindOfDocumentShownIsEachWindowsOwn();
    void oneDocumentInTwoWindowsIsOneText();
    void theSyncSpinnersAreEachWindowsOwn();
    void theReturnFromSplitViewIsEachWindowsOwn();
    // Last: it leaves the process's Dropbox client unlinked.
    void syncAlertsShowInTheWindowTheyCameFrom_data();
    void syncAlertsShowInTheWindowTheyCameFrom();

private:
    // The emulator with a linked account's tokens in this test's keychain (read when the Dropbox
    // client is set up, at the first launch of the process).
    DropboxEmulator &linkedEmulator() {
        if (!m_emulator->storeIssuedTokens(platform::Keychain::standard()))
            qWarning("no tokens stored");
        return *m_emulator;
    }

    std::unique_ptr<DropboxEmulator> m_emulator;
};

void WindowsInAppTest::oneEngineListsAndDownloadsEachPathOnce() {
    TestSandbox sandbox;
    DropboxEmulator &emulator = linkedEmulator();
    QVERIFY(emulator.putFile(QStringLiteral("/Pennrow/a.txt"), "a\n"));
    QVERIFY(emulator.putFile(QStringLiteral("/Pennrow/b.txt"), "b\n"));
    // The Documents folder is the remembered open folder.
    platform::UserDefaults::standard().setString(OpenDirectoryPathKey, QString());
    LogCapture log;
    // Three launches in a row, each with two windows.
    for (int launch = 1; launch <= 3; ++launch) {
        TwoWindows app;
        QVERIFY(app.launch());
        StorePathServices *engine = engineOf(app);
        QVERIFY(engine && engine->isLinked());
        for (int index : {0, 1}) {
            auto *scenePaths =
                dynamic_cast<shell::ScenePathServices *>(app.scene(index)->pathController());
            QVERIFY(scenePaths);
            QCOMPARE(scenePaths->applicationPathController(), engine);
        }
        // Each window asks for its visible folders, as a window does when it becomes active.
        for (int index : {0, 1})
            app.scene(index)->pathController()->enqueueSyncOperationsForVisiblePaths();
        const QString documents = engine->localRoot();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(documents + QStringLiteral("/b.txt")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!engine->isSyncInProgress(), 20000);
        // Time for a second engine, were there one, to ask again.
        QVERIFY(emulator.waitUntilQuiet(1000));
        QList<QJsonObject> requests = emulator.requestLog();
        QCOMPARE(
            requestsFor(requests, QStringLiteral("files/list_folder"), QStringLiteral("/Pennrow")),
            1);
        for (const QString &file :
             {QStringLiteral("/Pennrow/a.txt"), QStringLiteral("/Pennrow/b.txt")})
            QCOMPARE(requestsFor(requests, QStringLiteral("files/download"), file),
                     launch == 1 ? 1 : 0);

        // The network changes: the folder is listed once more, nothing is downloaded again.
        QVERIFY(emulator.clearRequestLog());
        reportNetworkChange(engine);
        QVERIFY(engine->isSyncInProgress());
        QTRY_VERIFY_WITH_TIMEOUT(!engine->isSyncInProgress(), 20000);
        QVERIFY(emulator.waitUntilQuiet(1000));
        requests = emulator.requestLog();
        QCOMPARE(
            requestsFor(requests, QStringLiteral("files/list_folder"), QStringLiteral("/Pennrow")),
            1);
        QCOMPARE(requestsFor(requests, QStringLiteral("files/download"),
                             QStringLiteral("/Pennrow/a.txt")),
                 0);
        QVERIFY(emulator.clearRequestLog());
    }
    // One row for the root and one for each file.
    const ShadowRows rows = shadowRows();
    QCOMPARE(rows.repeated, QStringList());
    QCOMPARE(rows.total, 3);
    for (const QString &message : std::as_const(capturedMessages))
        QVERIFY2(!message.contains(QLatin1String("Two shadow records")), qPrintable(message));
}

// Unlinking, another Dropbox folder and a new link, all from the Dropbox settings of window 2,
// act on the one engine: afterwards nothing reaches the old folder on the server.
void WindowsInAppTest::unlinkAnotherFolderAndRelinkActOnTheOneEngine() {
    TestSandbox sandbox;
    DropboxEmulator &emulator = linkedEmulator();
    QVERIFY(emulator.putFile(QStringLiteral("/Pennrow/a.txt"), "a\n"));
    platform::UserDefaults::standard().setString(OpenDirectoryPathKey, QString());
    TwoWindows app;
    QVERIFY(app.launch());
    StorePathServices *engine = engineOf(app);
    QVERIFY(engine && engine->isLinked());
    SyncController *sync = engine->syncController();
    const QString documents = engine->localRoot();
    for (int index : {0, 1})
        app.showRoot(index)->openItem(documents, false);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(documents + QStringLiteral("/a.txt")), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!engine->isSyncInProgress(), 20000);

    shell::ApplicationViewController *second = app.scene(1)->applicationViewController();
    IFTextViewTableView *table = unlinkInDropboxSettings(second);
    QVERIFY(table);
    QVERIFY(!engine->isLinked());
    QVERIFY(!QFileInfo::exists(documents + QStringLiteral("/a.txt"))); // unchanged since its sync

    // Another Dropbox folder, and a document written while unlinked.
    auto *folderCell = static_cast<IFControlTableViewCell *>(table->cellForRowAtIndexPath({0, 0}));
    auto *folder = qobject_cast<QLineEdit *>(folderCell->view());
    QVERIFY(folder);
    folder->selectAll();
    QTest::keyClicks(folder, QStringLiteral("Elsewhere"));
    QCOMPARE(engine->pathController()->serverRoot(), QStringLiteral("/Elsewhere"));
    QVERIFY(writeFile(documents + QStringLiteral("/mine.txt"), "mine\n"));
    QVERIFY(writeFile(documents + QStringLiteral("/Drafts/draft.txt"), "draft\n"));

    // The link again, through the browser.
    QVERIFY(linkInDropboxSettings(table));
    QVERIFY(engine->isLinked());
    QTRY_VERIFY_WITH_TIMEOUT(emulator.fileContents(QStringLiteral("/Elsewhere/mine.txt")) ==
                                 QByteArray("mine\n"),
                             20000);
    QTRY_VERIFY_WITH_TIMEOUT(!engine->isSyncInProgress(), 20000);
    QCOMPARE(engine->syncController(), sync);
    second->dismissViewController(false);

    // Window 1 opens a folder; then a network change, and each window coming to the front again.
    app.scene(0)->applicationViewController()->openItem(documents + QStringLiteral("/Drafts"),
                                                        false);
    QTRY_COMPARE(engine->openFolderPath(), documents + QStringLiteral("/Drafts"));
    QTRY_VERIFY_WITH_TIMEOUT(emulator.fileContents(QStringLiteral("/Elsewhere/Drafts/draft.txt")) ==
                                 QByteArray("draft\n"),
                             20000);
    QTRY_VERIFY_WITH_TIMEOUT(!engine->isSyncInProgress(), 20000);
    QVERIFY(emulator.clearRequestLog());
    reportNetworkChange(engine);
    for (int index : {0, 1})
        app.scene(index)->pathController()->enqueueSyncOperationsForVisiblePaths();
    QTRY_VERIFY_WITH_TIMEOUT(!engine->isSyncInProgress(), 20000);
    QVERIFY(emulator.waitUntilQuiet(1000));
    const QList<QJsonObject> requests = emulator.requestLog();
    QCOMPARE(requestsFor(requests, QStringLiteral("files/list_folder"),
                         QStringLiteral("/Elsewhere/Drafts")),
             1);
    for (const QJsonObject &entry : requests) {
        QVERIFY2(!entry.value(QStringLiteral("path"))
                      .toString()
                      .startsWith(QLatin1String("/pennrow"), Qt::CaseInsensitive),
                 qPrintable(entry.value(QStringLiteral("route")).toString()));
    }
    // The old folder holds what it held.
    QStringList oldFolder;
    for (const QJsonObject &entry : emulator.tree()) {
        const QString path = entry.value(QStringLiteral("path_lower")).toString();
        if (path.startsWith(QLatin1String("/pennrow")))
            oldFolder << path;
    }
    oldFolder.sort();
    QCOMPARE(oldFolder,
             (QStringList{QStringLiteral("/pennrow"), QStringLiteral("/pennrow/a.txt")}));
    QCOMPARE(emulator.fileContents(QStringLiteral("/Pennrow/a.txt")), QByteArray("a\n"));
}

void WindowsInAppTest::unlinkingForgetsTheOpenFolderAndFile_data() {
    QTest::addColumn<bool>("unsyncedWork"); // the folder holds a document never synced
    QTest::newRow("a folder with the user's own work, open in the editor") << true;
    QTest::newRow("a folder of synced documents only") << false;
}

// Window 2 shows a subfolder (and, where it holds the user's unsynced work, that document in its
// editor) when the account is unlinked there: the remembered open folder and file are forgotten,
// whether or not the unlink removed them, so the next launch opens Documents; meanwhile the
// window goes on showing what is still there.
void WindowsInAppTest::unlinkingForgetsTheOpenFolderAndFile() {
    QFETCH(bool, unsyncedWork);
    TestSandbox sandbox;
    DropboxEmulator &emulator = linkedEmulator();
    QVERIFY(emulator.putFile(QStringLiteral("/Pennrow/Notes/a.txt"), "a\n"));
    platform::UserDefaults::standard().setString(OpenDirectoryPathKey, QString());
    QString notes;
    {
        TwoWindows app;
        QVERIFY(app.launch());
        StorePathServices *engine = engineOf(app);
        QVERIFY(engine && engine->isLinked());
        const QString documents = engine->localRoot();
        notes = documents + QStringLiteral("/Notes");
        const QString mine = notes + QStringLiteral("/mine.txt");
        shell::ApplicationViewController *second = app.showRoot(1);
        second->openItem(documents, false);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(notes), 20000);
        second->openItem(notes, false);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(notes + QStringLiteral("/a.txt")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!engine->isSyncInProgress(), 20000);
        QCOMPARE(engine->openFolderPath(), notes);
        if (unsyncedWork) {
            QVERIFY(writeFile(mine, "mine\n"));
            QVERIFY(app.editInWindow2(mine));
            QCOMPARE(engine->openFilePath(), mine);
        }

        QVERIFY(unlinkInDropboxSettings(second));
        QVERIFY(!engine->isLinked());
        second->dismissViewController(false);
        QCOMPARE(QFileInfo::exists(notes), unsyncedWork);
        QVERIFY(!QFileInfo::exists(notes + QStringLiteral("/a.txt")));
        QCOMPARE(engine->openFolderPath(), QString());
        QCOMPARE(engine->openFilePath(), QString());
        if (unsyncedWork) {
            QCOMPARE(app.folderList(1)->path(), notes);
            QTRY_COMPARE(app.rowNames(1), QStringList{QStringLiteral("mine")});
            QVERIFY(app.editorView(1));
            QCOMPARE(app.editorView(1)->text(), QStringLiteral("mine\n"));
        }
    }
    // The next launch opens Documents, and no document.
    TwoWindows app;
    QVERIFY(app.launch());
    const QString documents = engineOf(app)->localRoot();
    QCOMPARE(app.folderList(0)->path(), documents);
    shell::BrowserViewController *documentPane =
        app.scene(0)->applicationViewController()->secondaryBrowser();
    QVERIFY(documentPane);
    QCOMPARE(documentPane->currentItemViewController(), nullptr);

    // Linked again for the tests that follow (the Dropbox client is the process's).
    auto *screen = new DropboxSettingsViewController;
    screen->setModel(std::make_shared<IFPreferencesModel>());
    shell::ApplicationViewController *first = app.showRoot(0);
    first->presentViewController(new platform::NavigationController(screen), false);
    QVERIFY(linkInDropboxSettings(screen->tableView()));
    QTRY_VERIFY_WITH_TIMEOUT(!engineOf(app)->isSyncInProgress(), 20000);
}

void WindowsInAppTest::syncAlertsShowInTheWindowTheyCameFrom_data() {
    QTest::addColumn<QString>("road");
    QTest::newRow("folder list menu, Sync All Now") << QStringLiteral("menu");
    QTest::newRow("Dropbox settings from the document browser, Sync All Now")
        << QStringLiteral("settings");
}

// Without a linked account, "Sync All Now" in window 2 says why nothing syncs, in window 2, where
// the user sees it, while window 1 is the active window (and neither the application delegate's
// hidden window nor window 1 shows anything).
void WindowsInAppTest::syncAlertsShowInTheWindowTheyCameFrom() {
    QFETCH(QString, road);
    TestSandbox sandbox;
    TwoWindows app;
    QVERIFY(app.launch());
    StorePathServices *engine = engineOf(app);
    QVERIFY(engine);
    engine->syncController()->unlink(true);
    QVERIFY(!engine->isLinked());
    const QString documents = engine->localRoot();
    shell::ApplicationViewController *first = app.showRoot(0);
    first->openItem(documents, false);
    // Window 2 shows its folder list, or the document browser it starts on.
    shell::ApplicationViewController *second = app.scene(1)->applicationViewController();
    if (road == QLatin1String("menu")) {
        second = app.showRoot(1);
        second->openItem(documents, false);
        QTRY_VERIFY(app.folderList(1));
    }
    platform::Window *window1 = app.scene(0)->window();
    platform::Window *window2 = app.scene(1)->window();
    QVERIFY(app.showActive(1) == window2 && app.showActive(0) == window1);

    if (road == QLatin1String("menu")) {
        QAbstractButton *menuButton = titleMenuButton(second, QStringLiteral("Folder Menu"));
        QVERIFY(menuButton);
        QTest::mouseClick(menuButton, Qt::LeftButton, {}, menuButton->rect().center());
        shell::MenuView *menu = shell::MenuView::sharedInstance();
        QTRY_VERIFY(menu->isVisible());
        QListWidget *rows = menu->menuItemsTableView();
        const QList<QListWidgetItem *> syncAll =
            rows->findItems(QStringLiteral("Sync All Now"), Qt::MatchExactly);
        QCOMPARE(syncAll.size(), 1);
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                          rows->visualItemRect(syncAll.first()).center());
    } else {
        platform::ViewController *browser = window2->rootViewController();
        QCOMPARE(browser, static_cast<platform::ViewController *>(
                              app.scene(1)->documentBrowserViewController()));
        platform::NavigationController *navigation = openSettingsScreen(
            window2->findChild<QToolButton *>(QStringLiteral("showSettingsFromBrowser")), browser,
            QStringLiteral("Dropbox"));
        QVERIFY(navigation);
        auto *screen =
            qobject_cast<DropboxSettingsViewController *>(navigation->topViewController());
        QVERIFY(screen);
        const QList<QAction *> items = navigation->toolbarItems(screen);
        QVERIFY(!items.isEmpty());
        QCOMPARE(items.first()->text(), QStringLiteral("Sync All Now"));
        auto *bar = navigation->view()->findChild<QToolBar *>();
        QVERIFY(bar);
        QWidget *button = bar->widgetForAction(items.first());
        QVERIFY(button);
        QTRY_VERIFY(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    QTRY_COMPARE(platform::Alert::visibleAlerts().size(), 1);
    platform::Alert *alert = platform::Alert::visibleAlerts().first();
    QCOMPARE(alert->alertTitle(), QStringLiteral("Dropbox isn't linked"));
    QCOMPARE(alert->window(), window2);
    QVERIFY(alert->view()->isVisible());
    QCOMPARE(alert->view()->window(), static_cast<QWidget *>(window2));
    QVERIFY(!first->presentedViewController());
    QVERIFY(alert->pressButton(QStringLiteral("Cancel")));
    QTRY_VERIFY(platform::Alert::visibleAlerts().isEmpty());
}

void WindowsInAppTest::aWindowShowingOnlyTheBrowserNeitherSavesNorSyncs() {
    TestSandbox sandbox;
    DropboxEmulator &emulator = linkedEmulator();
    QVERIFY(emulator.putFile(QStringLiteral("/Pennrow/a.txt"), "a\n"));
    TwoWindows app;
    QVERIFY(app.launch());
    shell::PathServices *sync = app.delegate->pathController();
    QVERIFY(sync && sync->isLinked() && sync->syncAutomatically());
    QTRY_VERIFY_WITH_TIMEOUT(!sync->isSyncInProgress(), 20000);
    // Both windows show their document browser: no document has been shown in either yet.
    for (int index : {0, 1}) {
        QCOMPARE(app.scene(index)->documentKind(), shell::WindowHost::DocumentKind::None);
        QCOMPARE(app.scene(index)->window()->rootViewController(),
                 static_cast<platform::ViewController *>(
                     app.scene(index)->documentBrowserViewController()));
    }
    QVERIFY(emulator.waitUntilQuiet());
    const qsizetype before = emulator.requestLog().size();
    // Window 2 goes to the background and comes back.
    app.scene(1)->window()->hide();
    app.scene(1)->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.scene(1)->window()));
    QVERIFY(emulator.waitUntilQuiet(1000));
    QCOMPARE(emulator.requestLog().size(), before);
    QCOMPARE(app.scene(1)->documentKind(), shell::WindowHost::DocumentKind::None);
}

void WindowsInAppTest::settingsReachBothWindowsWhoeverWritesThem_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("screen"); // the row of the settings that leads to the setting
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("choice"); // the choice picked; -1 flips a switch, 1000 steps up
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value"); // what the mirror or the defaults are given
    QTest::addColumn<QString>("aspect");
    QTest::addColumn<QString>("shown"); // the aspect in both windows afterwards

    struct Setting {
        const char *name;
        const char *screen;
        const char *setting;
        int choice;
        QString key;
        QVariant value;
        const char *aspect;
        const char *shown;
    };
    const QList<Setting> settings{
        {"sort by name, descending", "Advanced", "Sort By", 1, shell::SortByDefaultsKey, qint64(1),
         "rows", "Z,C,b,a"},
        {"folders at the bottom", "Advanced", "Sort Folders", 1, shell::SortFoldersDefaultsKey,
         qint64(1), "rows", "a,b,C,Z"},
        {"file extensions", "Advanced", "Show File Extensions", -1,
         shell::ShowFileExtensionsDefaultsKey, true, "rows", "Z,a.txt,b.txt,C.txt"},
        {"all-caps headings", "Advanced", "ALL-CAPS Headings", -1,
         shell::AllCapsHeadingsDefaultsKey, false, "title", "as written"},
        {"snippet expansion", "TextExpander", "Use TextExpander", -1,
         shell::TextExpanderEnabledDefaultsKey, true, "typed", "Best regards "},
        {"link detection", "Advanced", "Detect Links", -1, shell::DetectLinksDefaultsKey, true,
         "editor", "links"},
        {"font size", "Fonts & Colors", "Font Size", 1000, shell::FontSizeDefaultsKey, 13.0,
         "font size", "13"},
        {"background colour", "Fonts & Colors", "Normal/ Light Mode Colors > Background Color", 0,
         shell::PaperColorDefaultsKey, QStringLiteral("#ff336699"), "paper", "#336699"},
        {"status bar", "Advanced", "Status Bar", -1, shell::ShowStatusBarDefaultsKey, true,
         "status bar", "shown"},
    };
    for (const char *way : {"settings screen of window 2", "mirror", "defaults"}) {
        for (const Setting &each : settings) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(each.name, way)))
                << way << each.screen << each.setting << each.choice << each.key << each.value
                << each.aspect << each.shown;
        }
    }
}

// A setting changed anywhere (the settings of window 2, another machine through the mirror
// file, a write straight into the defaults) shows at once in both windows, neither of which
// reopens anything.
void WindowsInAppTest::settingsReachBothWindowsWhoeverWritesThem() {
    QFETCH(QString, way);
    QFETCH(QString, screen);
    QFETCH(QString, setting);
    QFETCH(int, choice);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, aspect);
    QFETCH(QString, shown);
    TestSandbox sandbox;
    snippets::CompanionAppProbe::setProbeForTesting([] { return true; });
    const auto probe = qScopeGuard([] { snippets::CompanionAppProbe::setProbeForTesting({}); });
    QVERIFY(snippets::SnippetStore::storeSnippets(
        {{QStringLiteral("sig"), snippets::Snippet{QStringLiteral("Best regards")}}},
        QDateTime::currentDateTimeUtc()));
    const QString documents = platform::Sandbox::documentsPath();
    for (const char *name : {"b.txt", "a.txt", "C.txt"})
        QVERIFY(writeFile(documents + QLatin1Char('/') + QLatin1String(name), "x"));
    QVERIFY(QDir(documents).mkpath(QStringLiteral("Z")));
    platform::UserDefaults::standard().setDouble(shell::FontSizeDefaultsKey, 12);
    TwoWindows app;
    QVERIFY(app.launch());
    // Each window shows Documents beside a document of its own.
    for (int index : {0, 1}) {
        shell::ApplicationViewController *root = app.showRoot(index);
        root->openItem(documents, false);
        QTRY_COMPARE(app.rowNames(index).size(), 4);
        root->openItem(
            documents + (index == 0 ? QStringLiteral("/a.txt") : QStringLiteral("/b.txt")), false);
        QTRY_VERIFY(app.editorView(index));
    }
    const auto aspectIn = [&app, &aspect](int index) -> QString {
        shell::ApplicationViewController *root = app.scene(index)->applicationViewController();
        editor::FileView *editor = app.editorView(index);
        if (aspect == QLatin1String("rows"))
            return app.rowNames(index).join(QLatin1Char(','));
        if (aspect == QLatin1String("title")) {
            const QString title = app.folderTitle(index);
            return QString::fromLatin1(title == title.toUpper() ? "all caps" : "as written");
        }
        if (aspect == QLatin1String("typed"))
            return app.typedInEditor(index, QStringLiteral("sig "));
        if (aspect == QLatin1String("editor"))
            return QString::fromLatin1(editor->isEditable() ? "editable" : "links");
        if (aspect == QLatin1String("paper"))
            return editor->backgroundColor().name();
        if (aspect == QLatin1String("status bar"))
            return QString::fromLatin1(root->statusBarHidden() ? "hidden" : "shown");
        return QString::number(editor->font().pointSizeF());
    };
    for (int index : {0, 1})
        QVERIFY2(aspectIn(index) != shown, qPrintable(aspectIn(index)));

    if (way == QLatin1String("mirror")) {
        QVERIFY(MirrorFile::write({{key, value}}));
    } else if (way == QLatin1String("defaults")) {
        platform::UserDefaults::standard().setObject(key, value);
    } else {
        // The settings of window 2, from its toolbar, then the screen of the setting.
        QVERIFY(app.showActive(1));
        shell::ApplicationViewController *second = app.scene(1)->applicationViewController();
        platform::NavigationController *navigation =
            openSettingsScreen(toolbarButton(second, QStringLiteral("Settings")), second, screen);
        QVERIFY2(navigation, qPrintable(screen));
        QVERIFY2(changeOnScreen(navigation, setting, choice, shown), qPrintable(setting));
    }
    // Both windows show it (while the settings are still open).
    for (int index : {0, 1})
        QTRY_COMPARE(aspectIn(index), shown);
}

void WindowsInAppTest::toolbarButtonsActInTheirOwnWindow() {
    TestSandbox sandbox;
    TwoWindows app;
    QVERIFY(app.launch());
    const QString documents = app.delegate->pathController()->localRoot();
    QVERIFY(QDir(documents).mkpath(QStringLiteral("One")));
    QVERIFY(QDir(documents).mkpath(QStringLiteral("Two")));
    app.showRoot(0)->openItem(documents + QStringLiteral("/One"), false);
    shell::ApplicationViewController *second = app.showRoot(1);
    second->openItem(documents + QStringLiteral("/Two"), false);
    QTRY_VERIFY(app.folderList(1));

    shell::Button *settings = toolbarButton(second, QStringLiteral("Settings"));
    QVERIFY(settings);
    QTest::mouseClick(settings, Qt::LeftButton, {}, settings->rect().center());
    QTRY_VERIFY(second->presentedViewController());
    QVERIFY(!app.scene(0)->applicationViewController()->presentedViewController());
    second->dismissViewController(false);
    QTRY_VERIFY(!second->presentedViewController());

    shell::Button *newDocument = toolbarButton(second, QStringLiteral("New document"));
    QVERIFY(newDocument);
    QTest::mouseClick(newDocument, Qt::LeftButton, {}, newDocument->rect().center());
    const QString created = documents + QStringLiteral("/Two/Untitled.txt");
    QTRY_VERIFY(QFileInfo::exists(created));
    // The new document's editor opens in window 2, beside its folder.
    QTRY_COMPARE(second->secondaryBrowser()->currentItemViewController()->path(), created);
    shell::ItemViewController *firstEditor =
        app.scene(0)->applicationViewController()->secondaryBrowser()->currentItemViewController();
    QVERIFY(!firstEditor || firstEditor->path() != created);
}

void WindowsInAppTest::commandsOfWindow2ActInWindow2_data() {
    QTest::addColumn<QString>("button");       // a button of the folder list's toolbar, or none
    QTest::addColumn<QKeyCombination>("keys"); // else keys pressed in the editor
    QTest::addColumn<QString>("outcome");

    const QKeyCombination none;
    QTest::newRow("toolbar settings") << "Settings" << none << "presented";
    QTest::newRow("toolbar new folder") << "New folder" << none << "focus Folder title";
    QTest::newRow("toolbar new document") << "New document" << none << "focus Document title";
    QTest::newRow("toolbar search") << "Search Folder" << none << "focus Search Folder";
    QTest::newRow("key settings") << QString() << (Qt::META | Qt::Key_S) << "presented";
    QTest::newRow("key rename") << QString() << (Qt::CTRL | Qt::ALT | Qt::Key_2)
                                << "focus Document title";
    QTest::newRow("title menu") << "Document Menu" << none << "menu";
}

// Window 2's toolbar buttons, the key commands of its editor and its title menu act in window 2:
// a screen is presented there, a new item opens there with its title ready for renaming.
void WindowsInAppTest::commandsOfWindow2ActInWindow2() {
    QFETCH(QString, button);
    QFETCH(QKeyCombination, keys);
    QFETCH(QString, outcome);
    TestSandbox sandbox;
    TwoWindows app;
    QVERIFY(app.launch());
    const QString documents = app.delegate->pathController()->localRoot();
    const QString note = documents + QStringLiteral("/Notes/Note.txt");
    QVERIFY(app.editNoteBesideItsFolder());
    shell::ApplicationViewController *first = app.scene(0)->applicationViewController();
    shell::ApplicationViewController *second = app.scene(1)->applicationViewController();

    if (button == QLatin1String("Document Menu")) {
        QAbstractButton *menuButton = titleMenuButton(second, button);
        QVERIFY(menuButton);
        QTest::mouseClick(menuButton, Qt::LeftButton, {}, menuButton->rect().center());
    } else if (!button.isEmpty()) {
        QAbstractButton *pressed = toolbarButton(second, button);
        QVERIFY2(pressed, qPrintable(button));
        QTest::mouseClick(pressed, Qt::LeftButton, {}, pressed->rect().center());
    } else {
        QTest::keyClick(QGuiApplication::focusWindow(), keys.key(), keys.keyboardModifiers());
    }

    platform::Window *window2 = app.scene(1)->window();
    if (outcome == QLatin1String("presented")) {
        QTRY_VERIFY(second->presentedViewController());
        QVERIFY(!first->presentedViewController());
    } else if (outcome == QLatin1String("menu")) {
        shell::MenuView *menu = shell::MenuView::sharedInstance();
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->window(), window2);
    } else {
        const QString focused = outcome.mid(QStringLiteral("focus ").size());
        QTRY_VERIFY(QApplication::focusWidget() &&
                    QApplication::focusWidget()->accessibleName() == focused);
        QCOMPARE(QApplication::focusWidget()->window(), window2);
        // A title is ready for renaming: its whole name is selected.
        auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(field);
        if (focused.endsWith(QLatin1String("title")))
            QCOMPARE(field->selectedText(), field->text());
    }
    if (button.startsWith(QLatin1String("New "))) {
        // The new item is what window 2 shows.
        shell::BrowserViewController *pane = button == QLatin1String("New folder")
                                                 ? second->primaryBrowser()
                                                 : second->secondaryBrowser();
        const QString shown = pane->currentItemViewController()->path();
        QCOMPARE(QFileInfo(shown).path(), documents + QStringLiteral("/Notes"));
        QVERIFY2(shown != note && QFileInfo::exists(shown), qPrintable(shown));
    }
    // Window 1 still shows its folder, with nothing over it.
    QVERIFY(!first->presentedViewController());
    QCOMPARE(first->primaryBrowser()->currentItemViewController()->path(),
             documents + QStringLiteral("/Notes"));
}

void WindowsInAppTest::creatingAnItemEndsTextEditingFirst() {
    TestSandbox sandbox;
    TwoWindows app;
    QVERIFY(app.launch());
    const QString documents = app.delegate->pathController()->localRoot();
    const QString note = documents + QStringLiteral("/Notes/Note.txt");
    QVERIFY(writeFile(note, "draft"));
    shell::ItemViewController *editor = app.editInWindow2(note);
    QVERIFY(editor);
    QCOMPARE(editor->path(), note);
    QWidget *text = editor->view();
    shell::ApplicationViewController *second = app.scene(1)->applicationViewController();
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_End, Qt::ControlModifier);
    for (const QChar character : QStringLiteral(" and more"))
        QTest::sendKeyEvent(QTest::Click, QGuiApplication::focusWindow(),
                            character == QLatin1Char(' ') ? Qt::Key_Space
                                                          : Qt::Key(character.toUpper().unicode()),
                            QString(character), Qt::NoModifier);
    auto *textView = qobject_cast<platform::TextView *>(text);
    QVERIFY(textView);
    QTRY_COMPARE(textView->text(), QStringLiteral("draft and more"));
    // Long before the autosave, a new document is made from the toolbar of the window.
    shell::Button *newDocument = toolbarButton(second, QStringLiteral("New document"));
    QVERIFY(newDocument);
    QFile stored(note);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), QByteArray("draft"));
    stored.close();
    // The store's change reports, one entry per report, in the order they are posted.
    QList<QStringList> reports;
    QObject observer;
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, PathsChangedNotification, [&reports](const platform::Notification &report) {
            QStringList entries;
            for (const QString &path : report.userInfo.value(ModifiedPathsKey).toStringList())
                entries << QStringLiteral("modified ") + QFileInfo(path).fileName();
            for (const QString &path : report.userInfo.value(CreatedPathsKey).toStringList())
                entries << QStringLiteral("created ") + QFileInfo(path).fileName();
            reports << entries;
        });
    QTest::mouseClick(newDocument, Qt::LeftButton, {}, newDocument->rect().center());
    QTRY_VERIFY(QFileInfo::exists(documents + QStringLiteral("/Notes/Untitled.txt")));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), QByteArray("draft and more"));
    // The keystrokes were stored and reported before the new document was made.
    const auto reportWith = [&reports](const QString &entry) {
        for (qsizetype index = 0; index < reports.size(); ++index) {
            if (reports[index].contains(entry))
                return index;
        }
        return qsizetype(-1);
    };
    QTRY_VERIFY(reportWith(QStringLiteral("created Untitled.txt")) >= 0);
    const qsizetype saved = reportWith(QStringLiteral("modified Note.txt"));
    QVERIFY2(saved >= 0 && saved < reportWith(QStringLiteral("created Untitled.txt")),
             qPrintable(QVariant::fromValue(reports).toString()));
}

void WindowsInAppTest::theKeyboardIsEachWindowsOwn_data() {
    QTest::addColumn<QByteArray>("device");
    QTest::newRow("pad") << QByteArray("pad");
    QTest::newRow("phone") << QByteArray("phone");
}

// The on-screen keyboard is the system's, one for the whole application, and belongs to the window
// with the keyboard focus: window 2's editor has it, so window 2 alone makes room for it and (on a
// phone) offers its hide-keyboard button, which takes the keyboard from window 2 alone; window 1
// is left as it was.
void WindowsInAppTest::theKeyboardIsEachWindowsOwn() {
    QFETCH(QByteArray, device);
    TestSandbox sandbox;
    const QByteArray previousDevice = qgetenv("KELVORA_DEVICE");
    qputenv("KELVORA_DEVICE", device);
    const auto restoreDevice = qScopeGuard([&previousDevice] {
        if (previousDevice.isNull())
            qunsetenv("KELVORA_DEVICE");
        else
            qputenv("KELVORA_DEVICE", previousDevice);
    });
    TwoWindows app;
    QVERIFY(app.launch());
    shell::ItemViewController *editor = app.editNoteBesideItsFolder();
    QVERIFY(editor);
    shell::ApplicationViewController *first = app.scene(0)->applicationViewController();
    shell::ApplicationViewController *second = app.scene(1)->applicationViewController();
    shell::ApplicationView *view1 = first->applicationView();
    shell::ApplicationView *view2 = second->applicationView();
    const QRectF listFrame1 = first->primaryBrowser()->view()->geometry();

    // The keyboard comes up: the input method tells every view that follows it.
    const auto announce = [&app](bool shown) {
        platform::KeyboardEvent event;
        event.endFrame = shown ? QRectF(0, 400, 1024, 300) : QRectF();
        event.durationMs = 0;
        for (int index : {0, 1}) {
            for (auto *tracker :
                 app.scene(index)->window()->findChildren<platform::KeyboardTracker *>()) {
                if (shown)
                    Q_EMIT tracker->keyboardWillShow(event);
                else
                    Q_EMIT tracker->keyboardWillHide(event);
            }
        }
    };
    announce(true);
    QCOMPARE(second->keyboardState().keyboardHeight, 300.0);
    QCOMPARE(view2->keyboardHeight(), 300.0);
    QCOMPARE(first->keyboardState().keyboardHeight, 0.0);
    QCOMPARE(view1->keyboardHeight(), 0.0);
    QTest::qWait(50);
    QCOMPARE(QRectF(first->primaryBrowser()->view()->geometry()), listFrame1);
    // The window without the keyboard has no button to hide it.
    QVERIFY(!view1->hideKeyboardButton());
    if (device == "pad") {
        // No hide-keyboard button on a pad; the keyboard goes away with the focus.
        QVERIFY(!view2->hideKeyboardButton());
        announce(false);
        QCOMPARE(second->keyboardState().keyboardHeight, 0.0);
        QCOMPARE(first->keyboardState().keyboardHeight, 0.0);
        return;
    }
    shell::Button *hide = view2->hideKeyboardButton();
    QVERIFY(!hide->testAttribute(Qt::WA_TransparentForMouseEvents));
    QTRY_VERIFY(hide->isVisible() && hide->alpha() > 0.9);
    QTest::mouseClick(hide, Qt::LeftButton, {}, hide->rect().center());
    QTRY_VERIFY(!editor->view()->hasFocus());
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->window() : nullptr,
             static_cast<QWidget *>(app.scene(1)->window()));
    announce(false);
    QCOMPARE(second->keyboardState().keyboardHeight, 0.0);
    QVERIFY(hide->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(first->keyboardState().keyboardHeight, 0.0);
}

// The Extended Keyboard settings of window 2 take the keyboard from their keys field as they
// close, and give it back in their window, to the editor's text that opened them: it goes
// neither to window 2's root nor out of window 2, and window 1 keeps what it had.
void WindowsInAppTest::closingTheExtendedKeyboardSettingsGivesTheKeyboardBackInTheirWindow() {
    TestSandbox sandbox;
    TwoWindows app;
    QVERIFY(app.launch());
    QVERIFY(app.editNoteBesideItsFolder());
    QWidget *text = QApplication::focusWidget();
    QVERIFY(text);
    shell::ApplicationViewController *second = app.scene(1)->applicationViewController();
    platform::Window *window1 = app.scene(0)->window();
    QWidget *window1Focus = window1->focusWidget();

    // The settings from the editor's key, then Advanced.
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_S, Qt::MetaModifier);
    platform::NavigationController *navigation =
        openSettingsRow(second, QStringLiteral("Advanced"));
    QVERIFY(navigation);
    auto *advanced = qobject_cast<IFGenericTableViewController *>(navigation->topViewController());
    QVERIFY(advanced);
    const platform::IndexPath row =
        rowLabelled(advanced->tableView(), QStringLiteral("Extended Keyboard"));
    QVERIFY(row.section >= 0);
    advanced->tableView()->tapRowAtIndexPath(row);
    auto *screen = qobject_cast<IFGenericTableViewController *>(navigation->topViewController());
    QVERIFY(screen && screen != advanced);
    QLineEdit *keys = nullptr;
    for (QLineEdit *field : screen->tableView()->findChildren<QLineEdit *>()) {
        if (field->isVisible())
            keys = field;
    }
    QVERIFY(keys);
    QTest::mouseClick(keys, Qt::LeftButton, {}, keys->rect().center());
    QTRY_VERIFY(keys->hasFocus());

    QToolButton *close = navigation->rightButton();
    QVERIFY(close && close->isVisible());
    QCOMPARE(close->text(), QStringLiteral("Close"));
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    QTRY_VERIFY(!second->presentedViewController());
    QCOMPARE(QApplication::focusWidget(), text);
    QCOMPARE(QGuiApplication::focusWindow(), app.scene(1)->window()->windowHandle());
    QCOMPARE(window1->focusWidget(), window1Focus);
}

// A URL command arrives while window 2 shows a document from outside Documents over its document
// browser: the window shows its root controller, nothing is left covering it, and quitting ends
// cleanly.
void WindowsInAppTest::aURLCommandOverAnOutsideDocumentThenQuit() {
    TestSandbox sandbox;
    const QString outside = sandbox.writeFile(QStringLiteral("Elsewhere/Letter.txt"), "dear\n");
    auto app = std::make_unique<TwoWindows>();
    QVERIFY(app->launch());
    shell::SceneController *scene = app->scene(1);
    DocumentBrowserViewController *browser = app->pickOutsideDocumentInWindow2(outside);
    QVERIFY(browser);
    platform::Window *window = scene->window();
    QTRY_COMPARE(app->application->keyWindow(), window);
    QCOMPARE(window->rootViewController(), static_cast<platform::ViewController *>(browser));

    QVERIFY(app->application->openURL(QUrl(QStringLiteral("kelvora://new"))));
    shell::ApplicationViewController *root = scene->applicationViewController();
    QTRY_COMPARE(window->rootViewController(), static_cast<platform::ViewController *>(root));
    QTRY_VERIFY(!browser->presentedViewController());
    QVERIFY(!root->presentingViewController());
    QCOMPARE(root->view()->window(), static_cast<QWidget *>(window));
    // Nothing stands over the root controller's view in the window.
    QVERIFY(root->view()->isVisible());
    QCOMPARE(viewCovering(window, root->view()), QString());
    // The new document is in Documents, shown in window 2.
    const QString documents = app->delegate->pathController()->localRoot();
    QTRY_VERIFY(root->secondaryBrowser()->currentItemViewController() ||
                root->primaryBrowser()->currentItemViewController()->path() != documents);

    // Quitting.
    app.reset();
    QVERIFY(QFile::exists(outside));
}

// The desktop's New Folder action (a user activity) while window 2 shows a document from outside
// Documents over its document browser: the outside document stores what was typed and closes,
// window 2 shows the new folder in its root controller with nothing over it, and the folder's Back
// button goes back in window 2; window 1 is left as it was.
void WindowsInAppTest::aNewFolderFromTheDesktopOverAnOutsideDocument() {
    TestSandbox sandbox;
    const QString outside = sandbox.writeFile(QStringLiteral("Elsewhere/Letter.txt"), "dear\n");
    TwoWindows app;
    QVERIFY(app.launch());
    const QString documents = app.delegate->pathController()->localRoot();
    const QString one = documents + QStringLiteral("/One");
    QVERIFY(QDir(documents).mkpath(QStringLiteral("One")));
    shell::ApplicationViewController *first = app.showRoot(0);
    first->openItem(one, false);
    shell::SceneController *scene = app.scene(1);
    DocumentBrowserViewController *browser = app.pickOutsideDocumentInWindow2(outside);
    QVERIFY(browser);
    platform::Window *window = scene->window();
    auto *text = qobject_cast<platform::TextView *>(
        TwoWindows::outsideEditorPane(scene->applicationViewController())
            ->currentItemViewController()
            ->view());
    QVERIFY(text);
    QTRY_COMPARE(text->text(), QStringLiteral("dear\n"));
    text->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(text->hasFocus());
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("more"));

    // As the launcher's action hands it to the running application.
    QVERIFY(app.application->continueUserActivity(
        platform::UserActivity{QStringLiteral("com.zt.Corvane.newFolder")}));
    QTRY_COMPARE(readBytes(outside), QByteArray("dear\nmore"));
    QTRY_VERIFY(!browser->presentedViewController());
    shell::ApplicationViewController *root = scene->applicationViewController();
    QCOMPARE(window->rootViewController(), static_cast<platform::ViewController *>(root));
    QTRY_VERIFY(!root->presentedViewController());
    shell::BrowserViewController *pane = root->primaryBrowser();
    QTRY_VERIFY(pane->currentItemViewController());
    // The new folder is made in the folder opened last (window 1's).
    const QString folder = pane->currentItemViewController()->path();
    QCOMPARE(QFileInfo(folder).path(), one);
    QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
    QVERIFY(pane->view()->isVisible());
    QCOMPARE(viewCovering(window, root->view()), QString());

    shell::Button *back = pane->browserView()->titlebar()->leftButton();
    QVERIFY(back && back->isVisible());
    QCOMPARE(back->accessibleName(), QStringLiteral("Back"));
    QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    QTRY_COMPARE(pane->currentItemViewController()->path(), one);
    QCOMPARE(first->primaryBrowser()->currentItemViewController()->path(), one);
    QVERIFY(!first->presentedViewController());
}

// A new document the document browser cannot place (its folder is gone): the failure shows, the
// empty file made for it goes, and the next document picked opens in the editor.
void WindowsInAppTest::aFailedNewOutsideDocumentIsShownAndLeavesNothing() {
    TestSandbox sandbox;
    const QString outside = sandbox.writeFile(QStringLiteral("Elsewhere/Letter.txt"), "dear\n");
    const QString gone = sandbox.path() + QStringLiteral("/Gone");
    QVERIFY(QDir().mkpath(gone));
    TwoWindows app;
    QVERIFY(app.launch());
    shell::SceneController *scene = app.scene(1);
    QVERIFY(app.showActive(1));
    auto *browser =
        dynamic_cast<DocumentBrowserViewController *>(scene->documentBrowserViewController());
    QVERIFY(browser);
    platform::DocumentBrowserView *view = browser->browserView();
    QVERIFY(view->setCurrentFolder(gone));
    QVERIFY(QDir(gone).removeRecursively());
    const QDir temporary(platform::Sandbox::temporaryPath());
    const QStringList before = temporary.entryList(QDir::Files);

    view->requestDocumentCreation();
    QTRY_COMPARE(platform::Alert::visibleAlerts().size(), 1);
    platform::Alert *alert = platform::Alert::visibleAlerts().first();
    QVERIFY2(alert->message().contains(QStringLiteral("couldn’t be created")),
             qPrintable(alert->message()));
    QCOMPARE(temporary.entryList(QDir::Files), before);
    QVERIFY(alert->pressButton(QStringLiteral("OK")));
    QTRY_VERIFY(platform::Alert::visibleAlerts().isEmpty());

    view->pickDocuments({QUrl::fromLocalFile(outside)});
    QTRY_VERIFY(browser->presentedViewController());
    shell::BrowserViewController *pane =
        TwoWindows::outsideEditorPane(scene->applicationViewController());
    QTRY_VERIFY(pane->currentItemViewController());
    QCOMPARE(pane->currentItemViewController()->path(), outside);
}

// Renaming a document from outside Documents in its title: the window's own document browser
// shows it again under the new name, one editor shows it, and what is typed next is stored there.
void WindowsInAppTest::aRenamedOutsideDocumentIsShownAgainInItsWindow() {
    TestSandbox sandbox;
    const QString outside = sandbox.writeFile(QStringLiteral("Elsewhere/Letter.txt"), "dear\n");
    const QString renamed = QFileInfo(outside).path() + QStringLiteral("/Renamed.txt");
    TwoWindows app;
    QVERIFY(app.launch());
    shell::SceneController *scene = app.scene(1);
    DocumentBrowserViewController *browser = app.pickOutsideDocumentInWindow2(outside);
    QVERIFY(browser);
    platform::Window *window = scene->window();
    const auto shownEditor = [scene]() -> shell::ItemViewController * {
        return TwoWindows::outsideEditorPane(scene->applicationViewController())
            ->currentItemViewController();
    };
    QPointer<shell::ItemViewController> before = shownEditor();

    // The title, as a user renames it.
    QLineEdit *title = nullptr;
    for (auto *field : window->findChildren<QLineEdit *>()) {
        if (field->accessibleName() == QLatin1String("Document title") && field->isVisible())
            title = field;
    }
    QVERIFY(title);
    QTest::mouseClick(title, Qt::LeftButton, {}, title->rect().center());
    QTRY_VERIFY(title->hasFocus());
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Renamed"));
    QTest::keyClick(title, Qt::Key_Return);
    QTRY_VERIFY(QFileInfo::exists(renamed));
    QVERIFY(!QFileInfo::exists(outside));

    // Shown again in window 2 by its own browser, in one editor.
    QTRY_VERIFY(!before);
    QTRY_VERIFY(shownEditor() && shownEditor()->path() == renamed);
    QCOMPARE(window->rootViewController(), static_cast<platform::ViewController *>(browser));
    QVERIFY(browser->presentedViewController());
    QVERIFY(shownEditor()->view()->isVisible());
    int editors = 0;
    for (auto *editor : window->findChildren<platform::TextView *>())
        editors += editor->isVisible() ? 1 : 0;
    QCOMPARE(editors, 1);

    // Typing goes into the renamed file.
    auto *text = shownEditor()->view();
    text->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(text->hasFocus());
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("more"));
    text->clearFocus();
    QTRY_COMPARE(readBytes(renamed), QByteArray("dear\nmore"));
}

// Window 1 shows a document of Documents picked in its document browser, window 2 one from
// outside: each window answers for its own, and its editor offers the commands of its own kind.
// One document open in both windows, typed in by turns faster than the autosave: both windows
// show one text, the file gets both windows' words and no conflict copy is made; undo in a window
// takes back its own typing only; each window's title names its document, with its folder where
// the other window shows a document of the same name.
void WindowsInAppTest::oneDocumentInTwoWindowsIsOneText() {
    TestSandbox sandbox;
    TwoWindows app;
    QVERIFY(app.launch());
    const QString notes = app.delegate->pathController()->localRoot() + QStringLiteral("/Notes");
    const QString note = notes + QStringLiteral("/Note.txt");
    QVERIFY(writeFile(note, "draft\n"));
    for (int index : {0, 1}) {
        shell::ApplicationViewController *root = app.showRoot(index);
        root->openItem(notes, false);
        root->openItem(note, false);
        QTRY_VERIFY(app.editorView(index) && app.editorView(index)->text() == u"draft\n");
        QCOMPARE(app.scene(index)->window()->windowTitle(),
                 QStringLiteral("Note.txt \u2014 Kelvora"));
    }
    const auto typeIn = [&app](int index, const QString &words) {
        QVERIFY(app.showActive(index));
        QTextEdit *text = app.editorView(index)->textEdit();
        text->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(text->hasFocus());
        QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(text, words);
    };
    QString expected = QStringLiteral("draft\n");
    const QStringList turns{QStringLiteral("One. "), QStringLiteral("Two. "),
                            QStringLiteral("Three. "), QStringLiteral("Four.")};
    for (qsizetype turn = 0; turn < turns.size(); ++turn) {
        typeIn(int(turn % 2), turns.at(turn));
        expected += turns.at(turn);
        // Carried into the other window at once.
        QCOMPARE(app.editorView(0)->text(), expected);
        QCOMPARE(app.editorView(1)->text(), expected);
    }
    QTRY_COMPARE_WITH_TIMEOUT(readBytes(note), expected.toUtf8(), 10000);
    // Both windows' sessions have it saved: no later save of either makes a copy.
    for (int index : {0, 1}) {
        auto *editor = qobject_cast<editor::FileViewController *>(
            TwoWindows::outsideEditorPane(app.scene(index)->applicationViewController())
                ->currentItemViewController());
        QVERIFY(editor);
        QTRY_VERIFY(!editor->session()->hasUnsavedChanges());
    }
    QCOMPARE(QDir(notes).entryList(QDir::Files), QStringList{QStringLiteral("Note.txt")});

    // Undo in window 1 takes back its own last words, not window 2's.
    QVERIFY(app.showActive(0));
    QTest::keyClick(app.editorView(0)->textEdit(), Qt::Key_Z, Qt::ControlModifier);
    const QString undone = QStringLiteral("draft\nOne. Two. Four.");
    QCOMPARE(app.editorView(0)->text(), undone);
    QCOMPARE(app.editorView(1)->text(), undone);
    QTRY_COMPARE_WITH_TIMEOUT(readBytes(note), undone.toUtf8(), 10000);
    QCOMPARE(QDir(notes).entryList(QDir::Files), QStringList{QStringLiteral("Note.txt")});

    // Another Note.txt in window 2: each title names its folder too.
    const QString drafts = app.delegate->pathController()->localRoot() + QStringLiteral("/Drafts");
    QVERIFY(writeFile(drafts + QStringLiteral("/Note.txt"), "other\n"));
    app.scene(1)->applicationViewController()->openItem(drafts, false);
    app.scene(1)->applicationViewController()->openItem(drafts + QStringLiteral("/Note.txt"),
                                                        false);
    QTRY_COMPARE(app.scene(1)->window()->windowTitle(),
                 QStringLiteral("Note.txt (Drafts) \u2014 Kelvora"));
    QCOMPARE(app.scene(0)->window()->windowTitle(),
             QStringLiteral("Note.txt (Notes) \u2014 Kelvora"));
}

void WindowsInAppTest::theKindOfDocumentShownIsEachWindowsOwn() {
    TestSandbox sandbox;
    const QString outside = sandbox.writeFile(QStringLiteral("Elsewhere/Letter.txt"), "dear\n");
    TwoWindows app;
    QVERIFY(app.launch());
    const QString note =
        app.delegate->pathController()->localRoot() + QStringLiteral("/Notes/Note.txt");
    QVERIFY(writeFile(note, "draft"));
    using Kind = shell::WindowHost::DocumentKind;
    QCOMPARE(app.scene(0)->documentKind(), Kind::None);
    QCOMPARE(app.scene(1)->documentKind(), Kind::None);

    auto *browser1 = dynamic_cast<DocumentBrowserViewController *>(
        app.scene(0)->documentBrowserViewController());
    QVERIFY(browser1 && app.showActive(0));
    browser1->browserView()->pickDocuments({QUrl::fromLocalFile(note)});
    QTRY_VERIFY(app.editorView(0));
    QCOMPARE(app.scene(0)->window()->rootViewController(),
             static_cast<platform::ViewController *>(app.scene(0)->applicationViewController()));
    QVERIFY(app.pickOutsideDocumentInWindow2(outside));

    QCOMPARE(app.scene(0)->documentKind(), Kind::Local);
    QCOMPARE(app.scene(1)->documentKind(), Kind::Outside);
    QVERIFY(app.scene(0)->localDocumentShown());
    QVERIFY(!app.scene(1)->localDocumentShown());
    const auto offered = [&app](int index) {
        QStringList titles;
        for (const editor::KeyCommand &command :
             app.editorView(index)->keyCommands()->keyCommands())
            titles.append(command.title);
        return titles;
    };
    QVERIFY(offered(0).contains(QStringLiteral("Rename")));
    QVERIFY(!offered(0).contains(QStringLiteral("Close & Save")));
    QVERIFY(offered(1).contains(QStringLiteral("Close & Save")));
    QVERIFY(!offered(1).contains(QStringLiteral("Rename")));
}

// Both windows list Notes while its note is being sent. When the sync finds a folder it asked for
// on the server already, no window shows spinners; a window coming back from the background
// shows its own again, and only its own.
void WindowsInAppTest::theSyncSpinnersAreEachWindowsOwn() {
    TestSandbox sandbox;
    TwoWindows app;
    QVERIFY(app.launch());
    StorePathServices *engine = engineOf(app);
    QVERIFY(engine);
    const QString notes = engine->localRoot() + QStringLiteral("/Notes");
    QVERIFY(writeFile(notes + QStringLiteral("/Note.txt"), "draft"));
    for (int index : {0, 1}) {
        app.showRoot(index)->openItem(notes, false);
        QTRY_VERIFY(app.folderList(index));
        QTRY_COMPARE(app.folderList(index)->folderView()->numberOfRows(), 1);
    }
    const auto accessory = [&app](int index) { return app.folderList(index)->rowAt(0).accessory; };
    engine->pathController()->setPathActivity(PathActivitySending,
                                              notes + QStringLiteral("/Note.txt"));
    QTRY_COMPARE(accessory(0), FolderRow::Accessory::Spinner);
    QTRY_COMPARE(accessory(1), FolderRow::Accessory::Spinner);

    engine->syncController()->announceSyncSpinnerView(false);
    QTRY_COMPARE(accessory(0), FolderRow::Accessory::None);
    QTRY_COMPARE(accessory(1), FolderRow::Accessory::None);

    platform::Window *window2 = app.scene(1)->window();
    window2->hide();
    window2->show();
    QVERIFY(QTest::qWaitForWindowExposed(window2));
    QTRY_COMPARE(accessory(1), FolderRow::Accessory::Spinner);
    QVERIFY(app.scene(1)->bringSyncSpinnerView());
    QVERIFY(!app.scene(0)->bringSyncSpinnerView());
    QCOMPARE(accessory(0), FolderRow::Accessory::None);
    engine->pathController()->setPathActivity(PathActivityIdle,
                                              notes + QStringLiteral("/Note.txt"));
}

// Window 1, narrower than the screen, goes to the background and arms its return from split view;
// window 2, wide, goes to the background and back without taking that return. Window 1 back at
// full width rebuilds its own root around its folder, once.
void WindowsInAppTest::theReturnFromSplitViewIsEachWindowsOwn() {
    TestSandbox sandbox;
    TwoWindows app;
    QVERIFY(app.launch());
    const QString notes = app.delegate->pathController()->localRoot() + QStringLiteral("/Notes");
    QVERIFY(QDir().mkpath(notes));
    for (int index : {0, 1}) {
        app.showRoot(index)->openItem(notes, false);
        QTRY_VERIFY(app.folderList(index));
    }
    platform::Window *window1 = app.scene(0)->window();
    platform::Window *window2 = app.scene(1)->window();
    shell::ApplicationViewController *root1 = app.scene(0)->applicationViewController();
    shell::ApplicationViewController *root2 = app.scene(1)->applicationViewController();
    window1->resize(500, 700);
    QVERIFY(!window1->fillsScreen());

    window1->hide();
    QTRY_VERIFY(app.scene(0)->splitViewLatch().armed);
    QCOMPARE(app.scene(0)->splitViewLatch().path, notes);
    QVERIFY(!app.scene(1)->splitViewLatch().armed);

    window2->hide();
    window2->show();
    QVERIFY(QTest::qWaitForWindowExposed(window2));
    QCOMPARE(app.scene(1)->applicationViewController(), root2);
    QCOMPARE(window2->rootViewController(), static_cast<platform::ViewController *>(root2));
    QVERIFY(app.scene(0)->splitViewLatch().armed);

    window1->resize(1024, 700);
    window1->show();
    QVERIFY(QTest::qWaitForWindowExposed(window1));
    QTRY_VERIFY(!app.scene(0)->splitViewLatch().armed);
    shell::ApplicationViewController *rebuilt = app.scene(0)->applicationViewController();
    QVERIFY(rebuilt && rebuilt != root1);
    QCOMPARE(window1->rootViewController(), static_cast<platform::ViewController *>(rebuilt));
    QCOMPARE(app.folderList(0)->path(), notes);
    QCOMPARE(app.scene(1)->applicationViewController(), root2);
}

QTEST_MAIN(WindowsInAppTest)
#include "tst_windowsinapp.moc"
