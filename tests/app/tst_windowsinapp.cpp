#include "TestSandbox.h"
#include "dropbox/DropboxEmulator.h"

#include "app/ApplicationWiring.h"
#include "folders/FolderViewController.h"
#include "platform/Keychain.h"
#include "platform/NotificationCenter.h"
#include "platform/Sandbox.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "platform/ui/text/TextView.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/PathServices.h"
#include "shell/SceneController.h"
#include "shell/ShellKeys.h"
#include "shell/support/SharedFlags.h"
#include "shell/views/BrowserView.h"
#include "shell/views/Button.h"
#include "shell/views/Toolbar.h"
#include "store/StoreKeys.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Kelvora as main() builds it, on the window-scene road, with a second window.
struct TwoWindows {
    TwoWindows() {
        ApplicationWiring::install();
        application = std::make_unique<platform::Application>();
        application->setSupportsScenes(true);
        delegate = std::make_unique<shell::ApplicationController>();
        application->setDelegate(delegate.get());
    }
    ~TwoWindows() {
        application->terminate();
        delegate.reset();
        application.reset();
    }
    bool launch() {
        return application->launch() &&
               application->connectScene(platform::WindowSceneSessionRoleApplication) && scene(0) &&
               scene(1);
    }
    shell::SceneController *scene(int index) const {
        platform::WindowScene *each = application->connectedScenes().value(index);
        return each ? dynamic_cast<shell::SceneController *>(each->delegate()) : nullptr;
    }
    // The window's root controller in place of its document browser, showing Documents, marked
    // as the browser marks a window when it presents a document of Documents.
    shell::ApplicationViewController *showRoot(int index) const {
        shell::SceneController *host = scene(index);
        host->setDocumentKindMarker(shell::LocalDocumentMarker);
        shell::ApplicationViewController *root = host->applicationViewController();
        host->window()->setRootViewController(root);
        host->window()->resize(1024, 700);
        host->window()->show();
        return root;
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

    std::unique_ptr<platform::Application> application;
    std::unique_ptr<shell::ApplicationController> delegate;
};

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
    void oneEngineListsAndDownloadsEachPathOnce();
    void aWindowShowingOnlyTheBrowserNeitherSavesNorSyncs();
    void settingsReachEveryWindow();
    void toolbarButtonsActInTheirOwnWindow();
    void creatingAnItemEndsTextEditingFirst();
};

void WindowsInAppTest::oneEngineListsAndDownloadsEachPathOnce() {
    TestSandbox sandbox;
    DropboxEmulator emulator;
    QVERIFY2(emulator.isRunning(), qPrintable(emulator.errorString()));
    QVERIFY(emulator.storeIssuedTokens(platform::Keychain::standard()));
    QVERIFY(emulator.putFile(QStringLiteral("/Pennrow/a.txt"), "a\n"));
    QVERIFY(emulator.putFile(QStringLiteral("/Pennrow/b.txt"), "b\n"));
    // The Documents folder is the remembered open folder.
    platform::UserDefaults::standard().setString(OpenDirectoryPathKey, QString());
    {
        TwoWindows app;
        QVERIFY(app.launch());
        shell::PathServices *sync = app.delegate->pathController();
        QVERIFY(sync && sync->isLinked());
        // Each window asks for its visible folders, as a window does when it becomes active.
        for (int index : {0, 1})
            app.scene(index)->pathController()->enqueueSyncOperationsForVisiblePaths();
        const QString documents = sync->localRoot();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(documents + QStringLiteral("/b.txt")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!sync->isSyncInProgress(), 20000);
        QTest::qWait(1500); // time for a second engine, were there one, to ask again
        const QList<QJsonObject> log = emulator.requestLog();
        QCOMPARE(requestsFor(log, QStringLiteral("files/list_folder"), QStringLiteral("/Pennrow")),
                 1);
        for (const QString &file :
             {QStringLiteral("/Pennrow/a.txt"), QStringLiteral("/Pennrow/b.txt")})
            QCOMPARE(requestsFor(log, QStringLiteral("files/download"), file), 1);
    }
}

void WindowsInAppTest::aWindowShowingOnlyTheBrowserNeitherSavesNorSyncs() {
    TestSandbox sandbox;
    DropboxEmulator emulator;
    QVERIFY2(emulator.isRunning(), qPrintable(emulator.errorString()));
    QVERIFY(emulator.storeIssuedTokens(platform::Keychain::standard()));
    QVERIFY(emulator.putFile(QStringLiteral("/Pennrow/a.txt"), "a\n"));
    TwoWindows app;
    QVERIFY(app.launch());
    shell::PathServices *sync = app.delegate->pathController();
    QVERIFY(sync && sync->isLinked() && sync->syncAutomatically());
    QTRY_VERIFY_WITH_TIMEOUT(!sync->isSyncInProgress(), 20000);
    // Both windows show their document browser: no document has been shown in either yet.
    for (int index : {0, 1}) {
        QVERIFY(app.scene(index)->documentKindMarker().isNull());
        QCOMPARE(app.scene(index)->window()->rootViewController(),
                 static_cast<platform::ViewController *>(
                     app.scene(index)->documentBrowserViewController()));
    }
    const qsizetype before = emulator.requestLog().size();
    // Window 2 goes to the background and comes back.
    app.scene(1)->window()->hide();
    app.scene(1)->window()->show();
    QTest::qWait(1000);
    QCOMPARE(emulator.requestLog().size(), before);
    QVERIFY(app.scene(1)->documentKindMarker().isNull());
}

void WindowsInAppTest::settingsReachEveryWindow() {
    TestSandbox sandbox;
    const QString documents = platform::Sandbox::documentsPath();
    for (const char *name : {"b.txt", "a.txt", "C.txt"})
        QVERIFY(writeFile(documents + QLatin1Char('/') + QLatin1String(name), "x"));
    QVERIFY(QDir(documents).mkpath(QStringLiteral("Z")));
    TwoWindows app;
    QVERIFY(app.launch());
    for (int index : {0, 1}) {
        app.showRoot(index)->openItem(documents, false);
        QTRY_COMPARE(app.rowNames(index).size(), 4);
    }
    shell::ApplicationViewController *second = app.scene(1)->applicationViewController();

    // Sort order, folder placement and file extensions, each set in window 2.
    second->setSortFolders(1);
    second->setSortBy(1);
    second->setShowFileExtensions(true);
    const QStringList expected{QStringLiteral("C.txt"), QStringLiteral("b.txt"),
                               QStringLiteral("a.txt"), QStringLiteral("Z")};
    for (int index : {0, 1})
        QTRY_COMPARE(app.rowNames(index), expected);

    // A font size written by a settings screen reaches both windows' root controllers.
    platform::UserDefaults::standard().setDouble(shell::FontSizeDefaultsKey, 31);
    for (int index : {0, 1})
        QCOMPARE(app.scene(index)->applicationViewController()->font().pointSizeF(), 31.0);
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

    shell::Toolbar *toolbar = second->primaryBrowser()->browserView()->toolbar();
    QVERIFY(toolbar);
    auto buttonLabelled = [toolbar](const QString &label) -> shell::Button * {
        for (shell::Button *button : toolbar->findChildren<shell::Button *>()) {
            if (button->accessibleName() == label)
                return button;
        }
        return nullptr;
    };

    shell::Button *settings = buttonLabelled(QStringLiteral("Settings"));
    QVERIFY(settings);
    QTest::mouseClick(settings, Qt::LeftButton, {}, settings->rect().center());
    QTRY_VERIFY(second->presentedViewController());
    QVERIFY(!app.scene(0)->applicationViewController()->presentedViewController());
    second->dismissViewController(false);
    QTRY_VERIFY(!second->presentedViewController());

    shell::Button *newDocument = buttonLabelled(QStringLiteral("New document"));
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

void WindowsInAppTest::creatingAnItemEndsTextEditingFirst() {
    TestSandbox sandbox;
    TwoWindows app;
    QVERIFY(app.launch());
    const QString documents = app.delegate->pathController()->localRoot();
    const QString note = documents + QStringLiteral("/Notes/Note.txt");
    QVERIFY(writeFile(note, "draft"));
    shell::ApplicationViewController *second = app.showRoot(1);
    second->openItem(documents + QStringLiteral("/Notes"), false);
    second->openItem(note, false);
    QTRY_VERIFY(second->secondaryBrowser()->currentItemViewController());
    shell::ItemViewController *editor = second->secondaryBrowser()->currentItemViewController();
    QCOMPARE(editor->path(), note);
    QWidget *text = editor->view();
    QVERIFY(QTest::qWaitForWindowExposed(app.scene(1)->window()));
    app.scene(1)->window()->activateWindow();
    text->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(text->hasFocus());
    QTRY_COMPARE(QGuiApplication::focusWindow(), app.scene(1)->window()->windowHandle());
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
    shell::Toolbar *toolbar = second->primaryBrowser()->browserView()->toolbar();
    shell::Button *newDocument = nullptr;
    for (shell::Button *button : toolbar->findChildren<shell::Button *>()) {
        if (button->accessibleName() == QLatin1String("New document"))
            newDocument = button;
    }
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

QTEST_MAIN(WindowsInAppTest)
#include "tst_windowsinapp.moc"
